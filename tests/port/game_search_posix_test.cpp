// The search on a system without a registry: Steam for Linux under the home folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/game_search.h"
#include "port/manifest.h"
#include "port/steam_roots.h"
#include "support/temp_dir.h"

namespace recomp::port {
namespace {

using test::EnvOverride;
using test::TempDir;
using Found = std::pair<std::string, std::string>;

// Points HOME at a new folder inside tmp, so that the search sees only the Steam folders a test
// has made and not those of the machine it runs on.
class SteamSearch : public ::testing::Test {
 protected:
  // Both entries of Files must be met: the program under either spelling, and at least one .pak
  // file. install() writes one file for each.
  manifest game() const {
    manifest m;
    m.Game.Files = {"ashen.exe|ASHEN.EXE", "*.pak"};
    m.Game.Steam = "Ashen Tide/Game";
    m.Game.Registry = {"HKLM\\SOFTWARE\\Ashen\\InstallPath"};  // nothing to read here
    return m;
  }
  // Puts the game into `library`; returns its folder.
  std::string install(const std::string& library) const {
    std::string dir = library + "/steamapps/common/Ashen Tide/Game";
    // tmp.write takes a path below the temporary folder, so the leading part and its slash are cut
    // off: with "/tmp/t", seven characters go and "/tmp/t/drive2/..." becomes "drive2/...". The
    // library must therefore lie inside tmp.
    tmp.write(dir.substr(tmp.path().size() + 1) + "/ASHEN.EXE", "x");
    tmp.write(dir.substr(tmp.path().size() + 1) + "/data1.pak", "x");
    return dir;
  }

  TempDir tmp;
  // Must stay below tmp: members are initialised in the order of their declaration, and this one
  // already creates a folder in it.
  EnvOverride home{"HOME", tmp.mkdir("home")};
};

TEST_F(SteamSearch, LinuxRootsInOrder) {
  const char* relative[] = {
      ".local/share/Steam",
      ".steam/steam",
      ".var/app/com.valvesoftware.Steam/.local/share/Steam",
      ".var/app/com.valvesoftware.Steam/.steam/steam",
      ".var/app/com.valvesoftware.Steam/data/Steam",
      "snap/steam/common/.local/share/Steam",
  };
  std::vector<std::string> want;
  for (const char* r : relative)
    want.push_back(tmp.path("home/") + r);
  // platformSteamRoots lists the candidates whether they exist or not; steamLibraries then leaves
  // out those that are missing.
  EXPECT_EQ(platformSteamRoots(), want);
  EXPECT_TRUE(steamLibraries().empty()) << "none of them exists";

  // Created in reverse, found in order.
  for (auto it = std::rbegin(relative); it != std::rend(relative); ++it) {
    tmp.mkdir(std::string("home/") + *it);
  }
  EXPECT_EQ(steamLibraries(), want);
}

TEST_F(SteamSearch, NoHomeNoLinuxRoots) {
  // An unset HOME and an empty one count the same. Joining the relative paths to an empty name
  // would otherwise give folders at the root of the file system.
  EnvOverride noHome{"HOME", std::nullopt};
  EXPECT_TRUE(platformSteamRoots().empty());
  EnvOverride emptyHome{"HOME", ""};
  EXPECT_TRUE(platformSteamRoots().empty());
}

TEST_F(SteamSearch, GameInTheRootLibrary) {
  const std::string dir = install(tmp.path("home/.steam/steam"));
  EXPECT_EQ(game().findGame(), Found(dir, "Found in your Steam library"));
}

TEST_F(SteamSearch, GameOnASecondDriveThroughTheListFile) {
  // This library lies outside the home folder, so the search can learn of it only from the list
  // file. The list also names the Steam folder itself, which holds no game.
  const std::string second = tmp.mkdir("drive2/SteamLibrary");
  tmp.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" +
                tmp.path("home/.local/share/Steam") + "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                second + "\"\n\t}\n}\n");
  const std::string dir = install(second);
  EXPECT_EQ(game().findGame(), Found(dir, "Found in your Steam library"));
}

TEST_F(SteamSearch, FirstLibraryThatHoldsTheWholeGame) {
  // An incomplete copy in the first library is passed over.
  tmp.write("home/.local/share/Steam/steamapps/common/Ashen Tide/Game/ASHEN.EXE", "x");
  // The copy in the first library has the program but no .pak file, so it fails the second entry
  // of Files. The whole game sits under the last of the six roots.
  const std::string dir = install(tmp.path("home/snap/steam/common/.local/share/Steam"));
  EXPECT_EQ(game().findGame(), Found(dir, "Found in your Steam library"));
}

TEST_F(SteamSearch, NoSteamFolderNoSteamSearch) {
  install(tmp.path("home/.local/share/Steam"));
  manifest m = game();
  // The game is installed, so only the empty Steam setting can keep it from being found.
  m.Game.Steam.clear();
  EXPECT_EQ(m.findGame(), Found());
}

TEST_F(SteamSearch, NothingFound) {
  // The game's folder exists but is empty, which is not enough: its files are what counts.
  tmp.mkdir("home/.local/share/Steam/steamapps/common/Ashen Tide/Game");
  EXPECT_EQ(game().findGame(), Found());
}

}  // namespace
}  // namespace recomp::port
