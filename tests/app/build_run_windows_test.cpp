// Whole builds driven headless on Windows: the fixture port's setup.cmd runs through cmd in a
// real pseudo console.
#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "build_run_fixture.h"
#include "core/paths.h"
#include "support/console_windows.h"
#include "sys/fs.h"

namespace recomp::app {
namespace {

// A batch file of `lines`, quiet, with the line ends cmd expects.
std::string cmdScript(std::initializer_list<std::string_view> lines) {
  std::string script = "@echo off\r\n";
  for (const auto line : lines) {
    script += line;
    script += "\r\n";
  }
  return script;
}

class BuildRun : public test::BuildRunFixture {
 protected:
  // Without a console of our own under Wine, the setup's output never reaches its pseudo
  // console (support/console_windows.h).
  void SetUp() override {
    ASSERT_TRUE(recomp::test::childConsoleOutputArrives()) << "no console of our own under Wine";
    BuildRunFixture::SetUp();
  }

  // The setup's diagnostic line for this build (the log is shared with other builds).
  std::string diagLine(std::int64_t code, const std::string& why) const {
    return "setup exit " + std::to_string(code) + ": " + why + " (its output: " + a.logPath + ")\n";
  }
};

TEST_F(BuildRun, ASuccessfulBuildShowsTheReadyScreenAndRecordsTheCommit) {
  // A space in the game folder: the setup must still get it as one argument.
  a.st.Game = tmp.mkdir("game folder");
  tmp.write("game folder\\GAME.EXE");
  tmp.write("game folder\\DATA.PAK");
  serveSetup(cmdScript({
      "echo [1/2] Preparing",
      "echo \x1b[32mgreen\x1b[0m",
      "echo [2/2] Making scripts",
      "echo game is %~1",
      ">game.txt echo %~1",
      ">play-fixture.cmd echo @exit /b 0",
  }));
  runToEnd();
  EXPECT_EQ(a.scr, screenDone);
  EXPECT_EQ(a.st.Built, port::commit);
  EXPECT_EQ(a.launchers, std::vector<std::string>{tmp.path("root\\port\\play-fixture.cmd")});
  EXPECT_NE(test::readAll(a.stPath).find(std::string{"\"built\": \""} + std::string{port::commit}),
            std::string::npos);
  EXPECT_EQ(test::readAll(tmp.path("root\\port\\game.txt")), a.st.Game + "\r\n");
  EXPECT_EQ(a.reason, "");
  const std::string t = transcript();
  EXPECT_NE(t.find("Downloading owner/port (" + std::string{port::commit} + ")\n"),
            std::string::npos);
  EXPECT_NE(t.find("\n> cmd /c setup.cmd " + a.st.Game + "\n"), std::string::npos) << t;

  const std::string logs = tmp.path("root\\logs\\port-");
  ASSERT_TRUE(a.logPath.starts_with(logs)) << a.logPath;
  EXPECT_TRUE(std::regex_match(a.logPath.substr(logs.size()), std::regex(R"(\d{8}-\d{6}\.log)")))
      << a.logPath;
  const std::string log = buildLog();
  EXPECT_TRUE(log.starts_with("recomp installer: owner/port at " + std::string{port::commit} +
                              ", windows/amd64\ngame: " + a.st.Game +
                              "\nbuilding in: " + tmp.path("root\\port") + "\n"))
      << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n== exit code 0 after \d+s\n$)"))) << log;
  EXPECT_NE(diagLog().find(diagLine(0, "")), std::string::npos) << diagLog();
  EXPECT_EQ(a.transcript.step, 2);
  EXPECT_EQ(a.transcript.steps, 2);
  EXPECT_EQ(a.transcript.stepText, "Making scripts");
  EXPECT_NE(t.find("\ngreen\n"), std::string::npos) << t;  // the colour sequences are gone
  EXPECT_NE(t.find("game is " + a.st.Game + "\n"), std::string::npos) << t;
  EXPECT_NE(log.find("game is " + a.st.Game + "\n"), std::string::npos) << log;
}

TEST_F(BuildRun, TheReasonComesFromTheNewestSetupStoppedLineOrTheExitCode) {
  struct Case {
    std::initializer_list<std::string_view> script;
    std::string reason;
    const char* argument = "{game}";
  };
  const Case cases[] = {
      {{"echo Setup stopped: first", "echo x Setup stopped:  no game data found  ", "exit /b 2"},
       "No game data found"},
      {{"echo Setup stopped:", "exit /b 2"}, "The setup ended with exit code 2."},
      {{"exit /b 0"},
       "The setup finished but left no launch script matching \"" + a.m.Play + "\" in " +
           a.repoDir() + "."},
      // Text outside ASCII comes in as an argument, which reaches cmd as UTF-16: cmd reads a
      // batch file in the console's code page, which Wine's chcp does not switch.
      {{"echo %~1", "exit /b 0"}, "\xc3\x89lan", "Setup stopped: \xc3\xa9lan"},
      {{"exit /b 255"}, "The setup ended with exit code 255."},
      {{"exit /b -1"}, "The setup ended with exit code 4294967295."},
  };
  for (const auto& c : cases) {
    const std::string script = cmdScript(c.script);
    SCOPED_TRACE(script);
    a.m.Setup["windows"] = {"cmd", "/c", "setup.cmd", c.argument};
    serveSetup(script);
    runToEnd();
    EXPECT_EQ(a.reason, c.reason);
    EXPECT_EQ(a.scr, screenFail);
    EXPECT_EQ(a.st.Built, "");
  }
}

TEST_F(BuildRun, NoSetupCommandForWindowsOrOneThatCannotStart) {
  serveSetup(cmdScript({"exit /b 0"}));
  a.m.Setup.erase("windows");
  a.m.Setup.erase("default");
  runToEnd();
  EXPECT_EQ(a.reason, "This installer has no setup command for windows.");
  EXPECT_EQ(transcript().find("> "), std::string::npos);

  // Only the search path counts: a program beside the setup script is not found.
  tmp.write("root\\port\\setup-tool.cmd", cmdScript({"exit /b 0"}));
  a.m.Setup["windows"] = {"setup-tool", "{game}"};
  runToEnd();
  EXPECT_TRUE(a.reason.starts_with("Could not start the setup: ")) << a.reason;
  EXPECT_NE(a.reason.find("setup-tool"), std::string::npos) << a.reason;
  EXPECT_EQ(a.scr, screenFail);
}

TEST_F(BuildRun, CancelDuringTheSetupEndsItsTreeAndLeavesTheScreen) {
  // The setup and a process that it leaves behind both wait for ever.
  serveSetup(cmdScript({
      "start /b ping -n 100000 127.0.0.1 >nul",
      ">ready.txt echo ready",
      "ping -n 100000 127.0.0.1 >nul",
  }));
  a.build();
  ASSERT_TRUE(waitForFile(tmp.path("root\\port\\ready.txt")));
  a.cancel();
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.msg, "Stopped. Build again to carry on: finished steps are kept.");
  a.waitForBuild();  // returns because the setup was ended
  a.runLater();
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.msg, "Stopped. Build again to carry on: finished steps are kept.");
  EXPECT_NE(buildLog().find("\n== exit code -2 after "), std::string::npos) << buildLog();
  EXPECT_NE(diagLog().find(diagLine(-2, "The setup ended with exit code -2.")), std::string::npos)
      << diagLog();
}

TEST_F(BuildRun, ANewBuildRightAfterACancelUnpacksOverTheEndedSetup) {
  serveSetup(cmdScript({">ready.txt echo ready", "ping -n 100000 127.0.0.1 >nul"}));
  a.build();
  ASSERT_TRUE(waitForFile(tmp.path("root\\port\\ready.txt")));
  a.cancel();
  serveSetup(cmdScript({">play-x.cmd echo @exit /b 0"}));
  a.build();  // waits for the first task on its own task, not here
  EXPECT_EQ(a.scr, screenWork);
  a.waitForBuild();
  a.runLater();
  EXPECT_EQ(a.scr, screenDone);
  EXPECT_EQ(a.launchers, std::vector<std::string>{tmp.path("root\\port\\play-x.cmd")});
  EXPECT_NE(diagLog().find(diagLine(0, "")), std::string::npos) << diagLog();
}

TEST_F(BuildRun, EveryGameFolderNameReachesTheSetupWhole) {
  // The setup finds the game's files only when the folder's name arrived as one argument; cmd
  // reads & ^ , ; = ( ) as syntax outside quotes. Two setups: through cmd, and the batch file
  // started directly (which the system runs in cmd too).
  serveSetup(cmdScript({
      "if not exist \"%~1\\GAME.EXE\" exit /b 3",
      ">play-fixture.cmd echo @exit /b 0",
  }));
  const std::vector<std::string> setups[] = {{"cmd", "/c", "setup.cmd", "{game}"},
                                             {tmp.path("root\\port\\setup.cmd"), "{game}"}};
  for (const char* name : {"R&B", "a^b,c;d=e(1)",
                           "\xC3\x9C"
                           "ber \xE6\x97\xA5\xE6\x9C\xAC",
                           "C&C95"}) {
    // UTF-8 names through the program's own file functions (std::filesystem reads a narrow
    // name in the ANSI code page).
    a.st.Game = joinPath({tmp.path(), "games", name});
    ASSERT_TRUE(sys::makeDirs(a.st.Game));
    ASSERT_TRUE(sys::writeFileAtomic(joinPath({a.st.Game, "GAME.EXE"}), ""));
    ASSERT_TRUE(sys::writeFileAtomic(joinPath({a.st.Game, "DATA.PAK"}), ""));
    for (const auto& setup : setups) {
      SCOPED_TRACE(setup.front() + " with " + a.st.Game);
      a.m.Setup["windows"] = setup;
      runToEnd();
      EXPECT_EQ(a.scr, screenDone) << a.reason << "\n" << transcript();
    }
  }
}

TEST_F(BuildRun, APercentSignReachesAProgramThatCmdStartsWhole) {
  // A batch file's %1 loses a lone "%" under Wine 8, whose cmd expands the argument's value
  // again, so this takes a program that cmd starts: find, which fails on a missing file.
  serveSetup(cmdScript({"exit /b 0"}));
  a.st.Game = tmp.mkdir("games\\100% (x)");
  tmp.write("games\\100% (x)\\GAME.EXE", "recomp");
  tmp.write("games\\100% (x)\\DATA.PAK");
  const std::string noScript = "The setup finished but left no launch script matching \"" +
                               a.m.Play + "\" in " + a.repoDir() + ".";
  const std::vector<std::string> setups[] = {{"cmd", "/c", "find", "recomp", "{game}\\GAME.EXE"},
                                             {"find", "recomp", "{game}\\GAME.EXE"}};
  for (const auto& setup : setups) {
    SCOPED_TRACE(setup.front());
    a.m.Setup["windows"] = setup;
    runToEnd();
    EXPECT_EQ(a.reason, noScript) << transcript();  // exit code 0: the file was found
  }
}

TEST_F(BuildRun, ASourcePathPastTheLimitIsNotedAndTheBuildGoesOn) {
  // Wine has no LongPathsEnabled switch: paths count as limited, as on a Windows left as it is.
  // The build folder itself stays short enough to be the setup's working folder.
  const std::string script = cmdScript({">play-fixture.cmd echo @exit /b 0"});
  const std::string note = "Note: a path in the build folder is ";
  serveSetup(script);
  runToEnd();
  EXPECT_EQ(a.scr, screenDone);
  EXPECT_EQ(transcript().find(note), std::string::npos) << transcript();

  std::string deep = "port-main";
  while (a.repoDir().size() + deep.size() < 280)
    deep += "/a-folder-of-the-source";
  archive = recomp::test::zipBytes(tmp.path("scratch.zip"),
                                   {{"port-main/setup.cmd", script, 0100755}, {deep + "/x.c", "x"}},
                                   std::string{port::commit});
  runToEnd();
  EXPECT_EQ(a.scr, screenDone) << a.reason;
  const std::string t = transcript();
  const std::size_t at = t.find(note);
  ASSERT_NE(at, std::string::npos) << t;
  EXPECT_LT(at, t.find("\n> cmd /c setup.cmd")) << t;  // before the setup starts
  EXPECT_NE(buildLog().find(note), std::string::npos) << buildLog();
}

}  // namespace
}  // namespace recomp::app
