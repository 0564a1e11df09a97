// The Windows branches of play, the folder picker and the shortcuts, with batch files standing
// in for PowerShell on a PATH of our own.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "support/temp_dir.h"
#include "support/wait_for_file.h"

namespace recomp::app {
namespace {

class WindowsDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    a.m = *port::decodeManifest(R"({"title": "T", "repo": "owner/port", "play": "play*",
                              "game": {"name": "Night Run", "files": ["RUN.EXE"]}})");
    a.st.Root = tmp.path("root");
    // A text that is already there lets a test tell an untouched message from one that was
    // cleared.
    a.msg = "earlier";
  }

  test::TempDir tmp;
  // Members are initialized in the order of declaration, so tmp must stay above this one, whose
  // initializer makes the bin folder in it.
  test::EnvOverride path{"PATH", tmp.mkdir("bin") + ";C:\\windows\\system32;C:\\windows"};
  App a;
};

TEST_F(WindowsDesktop, PlayStartsTheScriptInItsFolderWithItsNameQuoted) {
  // Unquoted, "& b" would be a second command for cmd.
  const std::string script = tmp.write(
      "root\\port\\play (a) & b.cmd", "@echo off\r\ncd > marker.txt\r\necho done> marker.done\r\n");
  a.play(script);
  // The script writes marker.done after marker.txt, so once it exists the other file is complete.
  ASSERT_TRUE(test::waitForFile(tmp.path("root\\port\\marker.done")));
  EXPECT_EQ(test::readAll(tmp.path("root\\port\\marker.txt")), tmp.path("root\\port") + "\r\n");
  EXPECT_EQ(a.msg, "earlier");
}

TEST_F(WindowsDesktop, ThePickerTakesPowerShellsAnswer) {
  // The answer has a space at both ends and a backslash after the folder, and all three must be
  // gone from the chosen path.
  tmp.write("bin\\powershell.cmd", "@echo off\r\nset PICK_TITLE> \"" + tmp.path("title") +
                                       "\"\r\necho  C:\\Games\\Night Run\\ \r\n");
  std::string chosen;
  a.pickFolder("Pick one", [&chosen](const std::string& p) { chosen = p; });
  a.waitForTasks();
  a.runLater();
  EXPECT_EQ(chosen, "C:\\Games\\Night Run");
  EXPECT_EQ(test::readAll(tmp.path("title")), "PICK_TITLE=Pick one\r\n");
}

// Without its backslash "C:" would mean the current folder on that drive, not its root.
TEST_F(WindowsDesktop, ADriveRootKeepsItsBackslash) {
  tmp.write("bin\\powershell.cmd", "@echo off\r\necho C:\\\r\n");
  std::string chosen;
  a.pickFolder("Pick one", [&chosen](const std::string& p) { chosen = p; });
  a.waitForTasks();
  a.runLater();
  EXPECT_EQ(chosen, "C:\\");
}

TEST_F(WindowsDesktop, AFailedPickerChangesNothing) {
  // The script prints a usable folder but exits with 1, so the status has to overrule the output.
  tmp.write("bin\\powershell.cmd", "@echo off\r\necho C:\\Games\r\nexit /b 1\r\n");
  a.chooseGame();
  a.waitForTasks();
  a.runLater();
  EXPECT_EQ(a.msg, "earlier");
  EXPECT_EQ(a.st.Game, "");
}

TEST_F(WindowsDesktop, ShortcutsGetTheTargetsThroughTheEnvironment) {
  tmp.write("bin\\powershell.cmd", "@echo off\r\nset TARGETS> \"" + tmp.path("targets") + "\"\r\n");
  a.launchers = {tmp.path("root\\port\\play a.cmd"), tmp.path("root\\port\\play b.bat")};
  a.desktop();
  EXPECT_EQ(a.msg, "The shortcuts are on your desktop.");
  // The targets arrive joined by "|", a character that Windows does not allow in file names, so
  // spaces need no quoting.
  EXPECT_EQ(test::readAll(tmp.path("targets")), "TARGETS=" + tmp.path("root\\port\\play a.cmd") +
                                                    "|" + tmp.path("root\\port\\play b.bat") +
                                                    "\r\n");

  tmp.write("bin\\powershell.cmd", "@exit /b 3\r\n");
  a.desktop();
  EXPECT_EQ(a.msg, "Could not make the shortcuts: exit status 3");
}

}  // namespace
}  // namespace recomp::app
