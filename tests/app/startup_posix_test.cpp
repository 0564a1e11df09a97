// Start-up as a whole, with the user's folders pointed at temporary folders.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/startup.h"
#include "support/temp_dir.h"
#include "test_embedded.h"

namespace recomp::app {
namespace {

// Runs newApp() from start to finish against temporary home and configuration folders, with the
// manifest and fonts handed in from memory. A test first writes what start-up should find, such as
// a state file, game files, a Steam library or launch scripts, then calls start() and compares the
// resulting state, the note on where the game was found and the screen. These files must exist
// before start(), because the app is examined as newApp() returns it. Failure cases call newApp()
// directly to look at the error.
class Startup : public ::testing::Test {
 protected:
  // Must stay the first member: the overrides below create folders in it, and as members are
  // destroyed in reverse order, the environment is restored before the folder goes.
  test::TempDir tmp;
  test::EnvOverride home{"HOME", tmp.mkdir("home")};
  test::EnvOverride config{"XDG_CONFIG_HOME", tmp.mkdir("config")};
  test::EnvOverride marker{"FORGEWAY", std::nullopt};

  // A member because the reader hands out a view into it. Tests that need another manifest assign
  // it before they call newApp().
  std::string manifestText = std::string{testdata::fixtureManifest()};

  // The reader captures `this`, so the result must not outlive the fixture. A path other than the
  // manifest's gets an error, as a file that does not exist would.
  BuiltIn builtIn() {
    return BuiltIn{.readFile = [this](std::string_view path) -> Result<std::string_view> {
                     if (path == "game/launcher.json") return std::string_view{manifestText};
                     return fail("open " + std::string{path} + ": file does not exist");
                   },
                   .faces = {testdata::fontRegular(), testdata::fontBold(), testdata::fontMono()}};
  }

  std::string statePath() const { return tmp.path("config/forgeway/port.json"); }

  // A folder that holds the fixture game.
  std::string makeGame(std::string_view where) const {
    tmp.write(std::string{where} + "/game.exe");
    tmp.write(std::string{where} + "/DATA.pak");
    return tmp.path(where);
  }

  // On failure the error's message is reported and null returned, so callers need ASSERT_TRUE
  // before they use the app.
  std::unique_ptr<App> start() {
    auto a = newApp(builtIn());
    EXPECT_TRUE(a) << (a ? "" : a.error().message());
    return a ? std::move(*a) : nullptr;
  }
};

TEST_F(Startup, WithoutStateFileTakesTheDefaultsAndWritesNothing) {
  auto a = start();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->m.Title, "Fixture Port");
  EXPECT_EQ(a->accent, (port::colour{0, 255, 128, 255}));
  EXPECT_EQ(a->srcs.size(), 3u);
  EXPECT_EQ(a->stPath, statePath());
  // The fields are root, game and built commit, in this order; the default root lies in the
  // overridden home folder.
  EXPECT_EQ(a->st, (port::state{tmp.path("home/recomp"), "", ""}));
  EXPECT_EQ(a->found, "");
  EXPECT_EQ(a->scr, screenStart);
  EXPECT_EQ(a->transcript.lines, std::deque<std::string>{""});
  EXPECT_FALSE(std::filesystem::exists(statePath()));
  // Start-up itself puts the variable into the environment; the fixture overrides it beforehand,
  // so a value from outside cannot satisfy this.
  ASSERT_NE(std::getenv("FORGEWAY"), nullptr);
  EXPECT_STREQ(std::getenv("FORGEWAY"), "1");
}

TEST_F(Startup, KeepsASavedFolderThatStillHoldsTheGame) {
  const std::string game = makeGame("somewhere/game");
  const std::string saved =
      R"({"root": ")" + tmp.path("root") + R"(", "game": ")" + game + R"(", "built": "abc"})";
  tmp.write("config/forgeway/port.json", saved);
  auto a = start();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->st, (port::state{tmp.path("root"), game, "abc"}));
  EXPECT_EQ(a->found, "The folder you chose before");
  EXPECT_EQ(test::readAll(statePath()), saved);  // nothing written back
}

// A state file past the bound is not read at all, as if it could not be read.
TEST_F(Startup, AStateFileLargerThanTheBoundIsUnreadable) {
  // Exactly the bound is still read, one byte more is not. The padding is spaces, which JSON
  // allows after the value, so both files are valid and differ in size alone.
  for (const std::size_t size : {port::maxStateFile, port::maxStateFile + 1}) {
    SCOPED_TRACE(size);
    const std::string saved = R"({"root": ")" + tmp.path("root") + R"(", "built": "abc"})";
    // The subtraction is unsigned and needs a bound that is larger than the saved text.
    tmp.write("config/forgeway/port.json", saved + std::string(size - saved.size(), ' '));
    auto a = start();
    ASSERT_TRUE(a);
    if (size <= port::maxStateFile) {
      EXPECT_EQ(a->st, (port::state{tmp.path("root"), "", "abc"}));
    } else {
      EXPECT_EQ(a->st, (port::state{tmp.path("home/recomp"), "", ""}));
    }
  }
}

// The saved game folder does not exist, so the search moves on to "game" inside the build folder,
// here root/port/game.
TEST_F(Startup, FallsBackToTheBuildFoldersGameSubfolder) {
  makeGame("root/port/game");
  tmp.write("config/forgeway/port.json",
            R"({"root": ")" + tmp.path("root") + R"(", "game": ")" + tmp.path("gone") + R"("})");
  auto a = start();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->st.Game, tmp.path("root/port/game"));
  EXPECT_EQ(a->found, "Already in the build folder");
}

// Just the root is replaced: the saved game folder is kept in each case. "~/recomp" counts as
// relative too, since expanding the tilde is the shell's work.
TEST_F(Startup, ARootThatIsNotAbsoluteGivesWayToTheDefault) {
  const std::string game = makeGame("game");
  for (const std::string root : {"", "rel/dir", "./recomp", "~/recomp", "../up"}) {
    SCOPED_TRACE(root);
    tmp.write("config/forgeway/port.json",
              fmt::format(R"({{"root": "{}", "game": "{}"}})", root, game));
    auto a = start();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->st, (port::state{tmp.path("home/recomp"), game, ""}));
  }
}

TEST_F(Startup, FindsTheGameInASteamLibraryNamedByTheListFile) {
  const std::string library = tmp.mkdir("second drive/SteamLibrary");
  // The library is outside the home folder and has a space in its path, so it can be found through
  // this list alone.
  tmp.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + library + "\"\n\t}\n}\n");
  const std::string game = makeGame("second drive/SteamLibrary/steamapps/common/Fixture/Game");
  auto a = start();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->st.Game, game);
  EXPECT_EQ(a->found, "Found in your Steam library");
}

// Unlike the fallback test above, no other place holds the game, so the stale path must be cleared
// and not carried along.
TEST_F(Startup, NothingFoundDropsASavedFolderThatNoLongerHoldsTheGame) {
  tmp.write("config/forgeway/port.json", R"({"game": ")" + tmp.path("gone") + R"("})");
  auto a = start();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->st.Game, "");
  EXPECT_EQ(a->found, "");
}

TEST_F(Startup, LaunchScriptsInTheBuildFolderOpenTheReadyScreen) {
  tmp.write("home/recomp/port/play-b.sh");
  tmp.write("home/recomp/port/play-a.SH");
  tmp.write("home/recomp/port/play-c.txt");
  tmp.write("home/recomp/port/other.sh");
  auto a = start();
  ASSERT_TRUE(a);
  // The order is by name, not by creation, and the extension matches in either case. play-c.txt
  // fails on its extension, other.sh on its missing "play-" prefix.
  EXPECT_EQ(a->launchers, (std::vector<std::string>{tmp.path("home/recomp/port/play-a.SH"),
                                                    tmp.path("home/recomp/port/play-b.sh")}));
  EXPECT_EQ(a->scr, screenDone);
  // The scripts alone open the ready screen; no built commit has been saved.
  EXPECT_EQ(a->st.Built, "");
}

TEST_F(Startup, ReportsAManifestThatDoesNotDecode) {
  manifestText = R"({"title": 5})";
  auto a = newApp(builtIn());
  ASSERT_FALSE(a);
  EXPECT_TRUE(a.error().message().starts_with("launcher.json: ")) << a.error().message();
  ASSERT_NE(a.error().cause(), nullptr);
  // The decoder's error stays available as the cause, and the outer message is the file's name put
  // before it.
  EXPECT_EQ("launcher.json: " + a.error().cause()->message(), a.error().message());
}

// A reading error, in contrast to a decoding error, gets no file name in front.
TEST_F(Startup, PassesAReadingErrorOnUnchanged) {
  BuiltIn b = builtIn();
  b.readFile = [](std::string_view) -> Result<std::string_view> { return fail("gone"); };
  auto a = newApp(b);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "gone");
}

TEST_F(Startup, RefusesAFaceThatDoesNotParse) {
  BuiltIn b = builtIn();
  // Just the second face is spoiled; the two good ones must not be enough for start-up to succeed.
  b.faces[1] = "not a font";
  EXPECT_FALSE(newApp(b));
}

TEST_F(Startup, SaveWritesTheStateAtomicallyWithItsFolder) {
  auto a = start();
  ASSERT_TRUE(a);
  a->st = port::state{"/r", "/g", "c"};
  // The forgeway folder does not exist yet, as start-up wrote nothing, so save() has to create it.
  a->save();
  EXPECT_EQ(test::readAll(statePath()), encodeState(a->st));
  // The mask keeps the nine permission bits and drops set-id and sticky bits before the comparison
  // with 0644.
  EXPECT_EQ(std::filesystem::status(statePath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));
  // Nothing else is left in the folder (no temporary file).
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(tmp.path("config/forgeway")))
    ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace recomp::app
