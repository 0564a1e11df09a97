// The folder choices with stand-ins for the dialog programs on a PATH of our own: each test
// waits for the picker task, then runs what it queued as the next Update would.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/dialog_stand_ins_posix.h"
#include "support/temp_dir.h"

namespace recomp::app {
namespace {

namespace fs = std::filesystem;

class FolderPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    a.m = *port::decodeManifest(R"({"title": "T", "repo": "owner/port", "play": "play-*",
                              "game": {"name": "Night Run", "files": ["RUN.EXE", "*.PAK"]}})");
    a.st = port::state{tmp.path("root"), tmp.mkdir("old game"), ""};
    // Known starting texts let a test tell a message that was left alone from one that was cleared
    // or replaced.
    a.found = "Found in your Steam library";
    a.msg = "earlier";
  }

  // A dialog program that records its arguments, prints `answer` and ends with `status`.
  void dialog(const std::string& name, const std::string& answer, int status = 0) {
    test::writeAnsweringDialog(tmp, name, answer, status);
  }

  std::string gameFolder() {
    tmp.write("Night Run/RUN.EXE");
    tmp.write("Night Run/DATA.PAK");
    return tmp.path("Night Run");
  }

  // What the picker queued, run on this thread; how many closures there were. Each came
  // with a wake-up of the window.
  std::size_t settle() {
    // The task has to end before the count, or a closure could still be on its way. The count is
    // taken before runLater works through the queue, and exchange(0) clears the wake-ups so that a
    // test can settle several times.
    a.waitForTasks();
    std::size_t queued = 0;
    {
      std::lock_guard lock{a.mu};
      queued = a.later.size();
    }
    EXPECT_EQ(wakes.exchange(0), static_cast<int>(queued));
    a.runLater();
    return queued;
  }

  // The order of these members matters: PATH and HOME need tmp, and the connection needs the App's
  // wakeLine. Members are destroyed in reverse, so the connection goes before the counter its
  // callback raises and before the App.
  test::TempDir tmp;
  test::EnvOverride path{"PATH", tmp.mkdir("bin")};
  test::EnvOverride home{"HOME", tmp.mkdir("home")};
  App a;
  std::atomic<int> wakes{0};
  gfx::WakeLine::Connection line = a.wakeLine.open([this] { ++wakes; });
};

TEST_F(FolderPicker, AGameFolderIsTakenWithoutItsTrailingSlash) {
  const std::string game = gameFolder();
  // Both the line break and the slash before it have to go, or the stored path would differ from
  // game.
  dialog("zenity", game + "/\n");
  a.chooseGame();
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(a.st.Game, game);
  EXPECT_EQ(a.found, "Chosen by you");
  EXPECT_EQ(a.msg, "");
  EXPECT_EQ(test::readAll(tmp.path("args")),
            "--file-selection\n--directory\n--title=The folder Night Run is installed in\n"
            "--filename=" +
                tmp.path("old game") + "/\n");
}

// Not GTK's empty "Recent" view: the folder chosen now, else the home folder.
TEST_F(FolderPicker, TheDialogOpensAtTheCurrentFolderElseAtHome) {
  struct Case {
    const char* name;
    std::string game, root;
    bool forGame;
    std::string opensAt;
  };
  const std::string game = gameFolder();
  const std::string home = tmp.path("home");
  // Each target is tried with a folder that exists and with one that does not. The fourth case
  // makes the build root while the table is filled, and its game folder exists too, which shows
  // that chooseRoot goes by the root.
  const Case cases[] = {
      {"the game folder", game, tmp.path("root"), true, game},
      {"a game folder that is gone", tmp.path("gone"), tmp.path("root"), true, home},
      {"no game folder", "", tmp.path("root"), true, home},
      {"the build root", game, tmp.mkdir("root"), false, tmp.path("root")},
      {"a build root not made yet", game, tmp.path("new root"), false, home},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* program : {"zenity", "kdialog"}) {
      // zenity wins when both programs are there, so the one from the round before has to go for
      // kdialog to be asked. In the first round there is nothing to remove, which fs::remove
      // accepts.
      fs::remove(tmp.path("bin/zenity"));
      // An empty answer chooses nothing; only the recorded arguments matter here.
      dialog(program, "");
      a.st.Game = c.game;
      a.st.Root = c.root;
      if (c.forGame) {
        a.chooseGame();
      } else {
        a.chooseRoot();
      }
      settle();
      const std::string args = test::readAll(tmp.path("args"));
      const std::string want = program == std::string{"zenity"}
                                   ? "\n--filename=" + c.opensAt + "/\n"
                                   : "\n--getexistingdirectory\n" + c.opensAt + "\n";
      EXPECT_TRUE(args.ends_with(want)) << program << ": " << args;
    }
  }
}

// The refusal comes through the queue like a choice, hence one closure, but it leaves both the
// folder and the note on where it was found as they were.
TEST_F(FolderPicker, AFolderWithoutTheGameIsRefused) {
  dialog("zenity", tmp.mkdir("empty") + "\n");
  a.chooseGame();
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(a.st.Game, tmp.path("old game"));
  EXPECT_EQ(a.found, "Found in your Steam library");
  EXPECT_EQ(a.msg, "That folder has no RUN.EXE and *.PAK. Pick the one the game is installed in.");
}

TEST_F(FolderPicker, NothingHappensWithoutAFolder) {
  const std::string game = gameFolder();
  struct Case {
    std::string name, answer;
    // The status outranks the answer: a real game folder with status 1 is dropped. With status 0,
    // blanks alone and "//" also count as no folder, though a single "/" is one, as the kdialog
    // test below shows.
    int status;
  } const cases[] = {
      {"a failed dialog, even with an answer", game, 1},
      {"a cancelled dialog", "", 1},
      {"an empty answer", " \n", 0},
      {"a lone separator pair", "//\n", 0},
  };
  for (const auto& c : cases) {
    dialog("zenity", c.answer, c.status);
    a.chooseGame();
    EXPECT_EQ(settle(), 0u) << c.name;
    EXPECT_EQ(a.st.Game, tmp.path("old game")) << c.name;
    EXPECT_EQ(a.msg, "earlier") << c.name;
  }
}

// The bin folder is empty, so neither program is found. The message still arrives as a queued
// closure.
TEST_F(FolderPicker, WithoutADialogProgramTheMessageNamesWhatToInstall) {
  a.chooseGame();
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(a.msg, "No folder dialog here: install zenity or kdialog to choose a folder.");
  EXPECT_EQ(a.st.Game, tmp.path("old game"));
}

// The closures run on the other screen, so one is counted each time, but they only hold the
// choice. Game and root are held side by side, and applyHeldChoices puts both into the state once
// the start screen is back.
TEST_F(FolderPicker, AnAnswerOnAnotherScreenWaitsForTheStartScreen) {
  const std::string game = gameFolder();
  for (const screen other : {screenWork, screenDone, screenFail}) {
    a.scr = other;
    dialog("zenity", game);
    a.chooseGame();
    EXPECT_EQ(settle(), 1u);
    dialog("zenity", tmp.mkdir("later root"));
    a.chooseRoot();
    EXPECT_EQ(settle(), 1u);
    EXPECT_EQ(a.st.Game, tmp.path("old game"));
    EXPECT_EQ(a.st.Root, tmp.path("root"));
    a.scr = screenStart;
    a.applyHeldChoices();
    EXPECT_EQ(a.st.Game, game);
    EXPECT_EQ(a.st.Root, tmp.path("later root"));
    // Back to the first folders, or the next screen's checks for an unchanged state would see this
    // round's choices.
    a.st = port::state{tmp.path("root"), tmp.path("old game"), ""};
  }
}

TEST_F(FolderPicker, KdialogWhenThereIsNoZenity) {
  dialog("kdialog", "/\n");
  std::vector<std::string> chosen;
  // Called directly, without a folder to open at, the picker starts at the home folder and hands
  // the path to the callback on the thread that runs the queue.
  a.pickFolder("Pick one", [&chosen](const std::string& p) { chosen.push_back(p); });
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(chosen, std::vector<std::string>{"/"});  // a lone slash stays
  EXPECT_EQ(test::readAll(tmp.path("args")),
            "--title\nPick one\n--getexistingdirectory\n" + tmp.path("home") + "\n");
}

TEST_F(FolderPicker, ANewBuildRootBringsItsLaunchScriptsButNotAnotherScreen) {
  // The script lies in the port folder under the new root and fits the manifest's "play-*". The
  // fixture's old root was never made, which is why the dialog opens at home.
  tmp.write("built/port/play-a.sh");
  dialog("zenity", tmp.path("built") + "\n");
  a.chooseRoot();
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(a.st.Root, tmp.path("built"));
  EXPECT_EQ(a.launchers, std::vector<std::string>{tmp.path("built/port/play-a.sh")});
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.msg, "earlier");
  EXPECT_EQ(test::readAll(tmp.path("args")),
            "--file-selection\n--directory\n--title=Where to build it\n--filename=" +
                tmp.path("home") + "/\n");

  // A root without scripts has to empty the list, or the start screen would keep launchers of the
  // root before.
  dialog("zenity", tmp.mkdir("fresh") + "/\n");
  a.chooseRoot();
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(a.st.Root, tmp.path("fresh"));
  EXPECT_TRUE(a.launchers.empty());
  EXPECT_EQ(a.scr, screenStart);
}

}  // namespace
}  // namespace recomp::app
