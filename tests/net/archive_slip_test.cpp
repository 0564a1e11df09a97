// Hostile entry names against the unpacking, on every platform: whatever a name says, nothing
// is written outside the folder, and an archive that is refused for one name writes nothing at
// all. Names whose meaning differs between platforms (a backslash, a drive letter) are held to
// that rule only; names that leave the folder everywhere must be refused everywhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/paths.h"
#include "net/archive.h"
#include "net/archive_support.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace recomp::net {
namespace {

using test::readAll;
using test::repeat;
using test::TempDir;
using test::tree;
using test::writeZip;
using test::ZipEntry;
using ::testing::ElementsAre;

using test::fileMode;
using test::folderMode;
using test::linkMode;

struct Hostile {
  std::string name;
  unsigned mode = fileMode;
  bool refusedEverywhere = false;  // leaves the folder on every platform
};

// The scratch folder without the destination: the archive and a neighbour with a canary.
std::vector<std::string> outsideOf(const std::string& scratch) {
  std::vector<std::string> out;
  for (auto& p : tree(scratch)) {
    if (!p.starts_with("dest/")) out.push_back(std::move(p));
  }
  return out;
}

TEST(UnzipSlip, NothingLandsOutsideTheFolder) {
  // "@outside" stands for the absolute path of the folder's neighbour, as the system spells it.
  const std::vector<Hostile> corpus = {
      // Double-dot elements, alone and in chains.
      {"top/../pwned", fileMode, true},
      {"top/../outside/pwned", fileMode, true},
      {"top/..", folderMode, true},
      {"top/a/../../pwned", fileMode, true},
      {"top/a/./../.././pwned", fileMode, true},
      {"top/" + repeat("a/../", 13000) + "../pwned", fileMode, true},  // near the 64 KiB limit
      {"top/" + repeat("d/", 300) + repeat("../", 301) + "pwned", fileMode, true},
      {"top/" + repeat("a/../", 13000) + "inside", fileMode, false},
      // The folder itself.
      {"top/.", fileMode, true},
      {"top/./.", folderMode, true},
      // Absolute names: the first element is the (empty) top folder and is dropped.
      {"/pwned", fileMode, false},
      {"/../pwned", fileMode, true},
      {"//server/share/pwned", fileMode, false},
      {"top/@outside/pwned", fileMode, false},
      {"@outside/pwned", fileMode, false},
      // Backslashes: separators on Windows, ordinary characters elsewhere.
      {"top/..\\pwned", fileMode, false},
      {"top/..\\..\\outside\\pwned", fileMode, false},
      {"top/a\\..\\..\\..\\outside\\pwned", fileMode, false},
      {"top/\\\\server\\share\\pwned", fileMode, false},
      {"top\\..\\..\\pwned", fileMode, false},  // no slash: no entry below the top folder
      // Drive letters.
      {"C:/pwned", fileMode, false},
      {"top/C:/pwned", fileMode, false},
      {"top/C:pwned", fileMode, false},
      {"top/C:\\pwned", fileMode, false},
      {"top/c:/../../pwned", fileMode, true},
      {"top/C:\\..\\..\\outside\\pwned", fileMode, false},
      // Symbolic links: never created, and a name below one gets a real folder.
      {"top/escape/pwned", fileMode, false},
      {"top/../escape", linkMode, true},
  };

  int refused = 0;
  for (const auto& h : corpus) {
    SCOPED_TRACE(h.name.size() > 120 ? h.name.substr(0, 60) + "..." : h.name);
    TempDir scratch;
    std::string name = h.name;
    if (const auto at = name.find("@outside"); at != std::string::npos) {
      name.replace(at, 8, std::filesystem::path(scratch.path("outside")).generic_string());
    }
    const std::string zip = scratch.path("a.zip");
    const std::string dest = scratch.path("dest");
    // Wine creates a folder named "C:" inside the destination but then can neither list nor
    // remove it, so a drive letter below the top folder that is not refused outright is tried
    // only where a colon is an ordinary character of a name.
    const bool colonBelowTop = name.find(':', name.find('/')) != std::string::npos;
    if (colonBelowTop && !h.refusedEverywhere && pathSeparator() != '/') continue;
    scratch.write("outside/canary.txt", "canary");
    scratch.write("dest/kept.txt", "kept");
    std::vector<ZipEntry> entries = {{"top/", "", folderMode},
                                     {"top/escape", "../outside", linkMode},
                                     {"top/ok.txt", "ok"},
                                     {name, h.mode == linkMode ? "../outside" : "x", h.mode},
                                     {"top/later.txt", "later"}};
    ASSERT_TRUE(writeZip(zip, entries));
    const auto s = unzip(zip, dest);

    EXPECT_THAT(outsideOf(scratch.path()), ElementsAre("a.zip", "outside/", "outside/canary.txt"));
    EXPECT_EQ(readAll(scratch.path("outside/canary.txt")), "canary");
    // Refused for its path, or (a name outside the top folder) as not the source archive.
    const bool refusedHere = !s && (s.error().message() == name + ": a path outside the folder" ||
                                    s.error().message().starts_with("not the source archive"));
    if (h.refusedEverywhere) {
      EXPECT_TRUE(refusedHere) << (s ? std::string{"unpacked"} : s.error().message());
    }
    if (refusedHere) {
      ++refused;
      EXPECT_THAT(tree(dest), ElementsAre("kept.txt")) << "an entry of a refused archive landed";
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace recomp::net
