// Whole builds driven headless: a loopback server serves the port's archive, a real setup
// script runs in a real pseudo terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>

#include "build_run_fixture.h"
#include "term/kill.h"

namespace recomp::app {
namespace {

using BuildRun = test::BuildRunFixture;

TEST_F(BuildRun, ASuccessfulBuildShowsTheReadyScreenAndRecordsTheCommit) {
  // In these strings a double backslash hands printf the escape to expand, while the plain \n at
  // the end of a piece ends a line of the script itself.
  serveSetup(
      "printf '[1/2] Preparing\\n'\n"
      "printf 'a\\tb\\n'\n"
      "printf '\\033[32mgreen\\033[0m\\n'\n"
      "printf '[2/2] Making scripts\\n'\n"
      "echo \"game is $1\"\n"
      "printf 'exit 0\\n' > play-fixture.sh\n");
  runToEnd();
  EXPECT_EQ(a.scr, screenDone);
  EXPECT_EQ(a.st.Built, port::commit);
  EXPECT_EQ(a.launchers, std::vector<std::string>{tmp.path("root/port/play-fixture.sh")});
  EXPECT_NE(test::readAll(a.stPath).find(std::string{"\"built\": \""} + std::string{port::commit}),
            std::string::npos);
  EXPECT_EQ(a.transcript.step, 2);
  EXPECT_EQ(a.transcript.steps, 2);
  EXPECT_EQ(a.transcript.stepText, "Making scripts");
  EXPECT_EQ(a.reason, "");
  const std::string t = transcript();
  EXPECT_NE(t.find("Downloading owner/port (" + std::string{port::commit} + ")\n"),
            std::string::npos);
  EXPECT_NE(t.find("\n> sh setup.sh " + tmp.path("game") + "\n"), std::string::npos) << t;
  // The tab becomes four spaces here; filling up to a tab stop of eight would put seven after the
  // "a".
  EXPECT_NE(t.find("a    b\n"), std::string::npos) << t;
  EXPECT_NE(t.find("green\n"), std::string::npos) << t;
  EXPECT_NE(t.find("game is " + tmp.path("game")), std::string::npos) << t;

  EXPECT_TRUE(
      std::regex_match(a.logPath, std::regex(tmp.path("root/logs/port-") + R"(\d{8}-\d{6}\.log)")))
      << a.logPath;
  const std::string log = buildLog();
  EXPECT_TRUE(log.starts_with("recomp installer: owner/port at " + std::string{port::commit} +
                              ", " + std::string{port::osName()} + "/amd64\ngame: " +
                              tmp.path("game") + "\nbuilding in: " + tmp.path("root/port") + "\n"))
      << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n== exit code 0 after \d+s\n$)"))) << log;
  // A successful build has an empty reason, which leaves two spaces between the colon and the
  // bracket.
  EXPECT_NE(diagLog().find("setup exit 0:  (its output: " + a.logPath + ")\n"), std::string::npos)
      << diagLog();
}

// A game folder and a build root whose names hold a line feed, a carriage return and an
// escape: what the installer writes about them stays one line each, in both logs; the setup's
// own output stays as the setup wrote it.
TEST_F(BuildRun, NamesWithControlCharactersAddNoLinesToTheLogs) {
  const std::string game = tmp.mkdir("ga\nme\x1b[2J");
  tmp.write("ga\nme\x1b[2J/game.exe");
  tmp.write("ga\nme\x1b[2J/DATA.PAK");
  a.st = port::state{tmp.path("ro\rot"), game, ""};
  serveSetup("printf 'given: %s\\n' \"$1\"\nprintf 'exit 0\\n' > play-fixture.sh\n");
  runToEnd();
  ASSERT_EQ(a.scr, screenDone) << a.reason;

  // Control characters are spelled out as text: the line feed becomes a backslash and an n, the
  // escape becomes the four characters \x1b, and the "[2J" after it stays as it is.
  const std::string shownGame = tmp.path("ga\\nme\\x1b[2J");
  const std::string log = buildLog();
  EXPECT_TRUE(log.starts_with("recomp installer: owner/port at " + std::string{port::commit} +
                              ", " + std::string{port::osName()} + "/amd64\ngame: " + shownGame +
                              "\nbuilding in: " + tmp.path("ro\\rot/port") + "\n"))
      << log;
  EXPECT_NE(log.find("\n> sh setup.sh " + shownGame + "\n"), std::string::npos) << log;
  // The raw line feed is expected here because this line is the setup's own output. The search
  // ends before the escape character, so it says nothing about that one.
  EXPECT_NE(log.find("given: " + tmp.path("ga\nme")), std::string::npos) << log;
  EXPECT_NE(transcript().find("\n> sh setup.sh " + shownGame + "\n"), std::string::npos);
  const std::string diag = diagLog();
  EXPECT_NE(diag.find("setup exit 0:  (its output: " + tmp.path("ro\\rot/logs/")),
            std::string::npos)
      << diag;
  EXPECT_EQ(diag.find('\r'), std::string::npos) << diag;
}

TEST_F(BuildRun, TheReasonComesFromTheNewestSetupStoppedLineOrTheExitCode) {
  struct Case {
    const char* script;
    std::string reason;
    screen scr;
  };
  // The first script prints two markers; the later one counts although it stands in mid-line, and
  // its text is trimmed and gets a capital, "No game data found". A marker with nothing after it
  // falls back to the exit code. With exit code 0 the missing launch script becomes the reason,
  // unless a marker gave one, as "élan" does, whose capital lies outside ASCII. A setup ended by
  // signal 9 is reported as 128 + 9 = 137.
  const Case cases[] = {
      {"echo 'Setup stopped: first'\necho 'x Setup stopped:  no game data found  '\nexit 2\n",
       "No game data found", screenFail},
      {"echo 'Setup stopped:'\nexit 2\n", "The setup ended with exit code 2.", screenFail},
      {"exit 0\n",
       "The setup finished but left no launch script matching \"play-*\" in " +
           tmp.path("root/port") + ".",
       screenFail},
      {"echo 'Setup stopped: élan'\nexit 0\n", "Élan", screenFail},
      {"exit 255\n", "The setup ended with exit code 255.", screenFail},
      {"kill -9 $$\n", "The setup ended with exit code 137.", screenFail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    serveSetup(c.script);
    runToEnd();
    EXPECT_EQ(a.reason, c.reason);
    EXPECT_EQ(a.scr, c.scr);
    EXPECT_EQ(a.st.Built, "");
  }
}

TEST_F(BuildRun, AFailedDownloadStopsBeforeTheSetup) {
  a.m.Repo = "owner/port";
  archive.clear();
  a.archiveBase = server.base() + "/missing";  // every archive there is a 404
  runToEnd();
  EXPECT_EQ(a.scr, screenFail);
  EXPECT_EQ(a.reason,
            "Could not download owner/port. Check the internet connection and try again.");
  const std::string t = transcript();
  EXPECT_NE(t.find("downloading owner/port: 404 Not Found\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("> sh"), std::string::npos);
  // No setup ran to give an exit code, so the trailer holds -1; a cancelled build writes -2
  // instead.
  EXPECT_NE(buildLog().find("\n== exit code -1 after "), std::string::npos);
}

TEST_F(BuildRun, TheEndOfABuildWakesTheWindowOnceItsResultIsQueued) {
  std::atomic<int> wakes{0};
  std::size_t queued = 0;
  const gfx::WakeLine::Connection line = a.wakeLine.open([&] {
    ++wakes;
    queued = a.later.size();  // the waking thread holds mu
  });
  a.archiveBase = server.base() + "/missing";
  a.build();
  a.waitForBuild();
  // The result has to be in the queue before the wake: a window woken earlier would find nothing
  // to run and could go back to sleep with the result still waiting.
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(queued, 1u);
  a.runLater();
  EXPECT_EQ(a.scr, screenFail);
}

TEST_F(BuildRun, NoSetupCommandOrOneThatCannotStart) {
  serveSetup("exit 0\n");
  a.m.Setup.clear();
  runToEnd();
  EXPECT_EQ(a.reason,
            "This installer has no setup command for " + std::string{port::osName()} + ".");
  EXPECT_EQ(transcript().find("> "), std::string::npos);

  // With no entry for this system the "default" command is taken, which gets the build as far as
  // trying to start it.
  a.m.Setup["default"] = {"no-such-program-anywhere", "x"};
  runToEnd();
  EXPECT_TRUE(a.reason.starts_with("Could not start the setup: ")) << a.reason;
  EXPECT_EQ(a.scr, screenFail);
}

TEST_F(BuildRun, ABuildNeedsAGameFolder) {
  a.st.Game = tmp.path("nowhere");
  // build() turns the missing folder down at once, so the test neither waits nor runs the queue:
  // the screen stays, no log is named and no state file is written.
  a.build();
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.logPath, "");
  EXPECT_FALSE(std::filesystem::exists(a.stPath));
}

TEST_F(BuildRun, CancelDuringTheSetupEndsItsTreeAndLeavesTheScreen) {
  // The background sh would outlive a kill aimed at the script's own process alone. "ready" is
  // printed after it was launched, so the cancel finds the whole tree in place.
  serveSetup("sh -c 'sleep 600' &\necho ready\nsleep 600\n");
  a.build();
  ASSERT_TRUE(waitForOutput("ready"));
  a.cancel();
  // cancel() changes the screen and the message itself, before the task has to have ended. The
  // same checks after runLater() show that the ended build's result does not replace them.
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.msg, "Stopped. Build again to carry on: finished steps are kept.");
  a.waitForBuild();  // returns because the whole tree was ended
  a.runLater();
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.msg, "Stopped. Build again to carry on: finished steps are kept.");
  EXPECT_NE(buildLog().find("\n== exit code -2 after "), std::string::npos) << buildLog();
  EXPECT_NE(diagLog().find("setup exit -2: "), std::string::npos) << diagLog();
}

TEST_F(BuildRun, CancelDuringTheDownloadNeverStartsTheSetup) {
  serveSetup("echo ran > ran.txt\n");
  stall = true;
  a.build();
  {
    std::unique_lock lock{serverMu};
    // Waiting for the request puts the cancel inside the download; without it the cancel could
    // come before the server was even asked.
    requested.wait(lock, [this] { return requests > 0; });
  }
  a.cancel();
  a.waitForBuild();  // the download is abandoned without the server's help
  // Releasing the stalled server any earlier would let the download finish by itself, and the wait
  // above would prove nothing.
  releaseServer();
  a.runLater();
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(transcript().find("> sh"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(tmp.path("root/port/ran.txt")));
  EXPECT_NE(diagLog().find("setup exit -2: "), std::string::npos);
}

TEST_F(BuildRun, ANewBuildRightAfterACancelOwnsTheScreen) {
  serveSetup("echo ready\nsleep 600\n");
  a.build();
  ASSERT_TRUE(waitForOutput("ready"));
  a.cancel();
  serveSetup("echo second\nprintf 'exit 0\\n' > play-x.sh\n");
  a.build();  // does not wait for the first task on this thread
  EXPECT_EQ(a.scr, screenWork);
  a.waitForBuild();
  // The cancelled build's result may be in this queue too; it must not move the screen away from
  // the second build's.
  a.runLater();
  EXPECT_EQ(a.scr, screenDone);
  EXPECT_NE(transcript().find("second"), std::string::npos);
  EXPECT_EQ(transcript().find("ready"), std::string::npos);  // the first build's lines are gone
  EXPECT_NE(diagLog().find("setup exit -2: "), std::string::npos);
  EXPECT_NE(diagLog().find("setup exit 0: "), std::string::npos);
}

// "Change…" left open, "Build my recomp" pressed, the dialog answered during the build: the
// build's result is its own, and the folder chosen is the next build's.
TEST_F(BuildRun, AFolderChosenDuringABuildIsTheNextBuildsFolder) {
  serveSetup("printf 'exit 0\\n' > play-x.sh\n");
  const std::string stub =
      tmp.write("bin/zenity", "#!/bin/sh\necho '" + tmp.mkdir("other") + "'\n");
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  recomp::test::EnvOverride path{"PATH", tmp.path("bin") + ":/usr/bin:/bin"};
  a.chooseRoot();
  a.waitForTasks();  // the answer is queued
  a.build();
  a.runLater();  // the answer arrives while the build runs
  // The answer has been taken from the queue but is held back, since switching the root now could
  // make the running build look for its launch scripts in the wrong folder.
  EXPECT_EQ(a.st.Root, tmp.path("root"));
  a.waitForBuild();
  a.runLater();
  EXPECT_EQ(a.scr, screenDone);
  EXPECT_EQ(a.reason, "");
  EXPECT_EQ(a.launchers, std::vector<std::string>{tmp.path("root/port/play-x.sh")});
  EXPECT_EQ(a.st.Built, port::commit);
  const std::string saved = test::readAll(a.stPath);
  EXPECT_NE(saved.find("\"root\": \"" + tmp.path("root") + "\""), std::string::npos) << saved;

  a.scr = screenStart;  // "Rebuild"
  a.applyHeldChoices();
  EXPECT_EQ(a.st.Root, tmp.path("other"));
  serveSetup("exit 3\n");
  runToEnd();  // in the new root, which holds no build: nothing claims it was built
  EXPECT_EQ(a.scr, screenFail);
  EXPECT_TRUE(a.launchers.empty());
  EXPECT_TRUE(std::filesystem::exists(tmp.path("other/port/setup.sh")));
}

// After a cancel the old setup's id is gone from `pid`, and a new build stores its own only
// once its setup runs.
TEST_F(BuildRun, TheProcessIdBelongsToItsBuild) {
  serveSetup("echo ready\nsleep 600\n");
  a.build();
  ASSERT_TRUE(waitForOutput("ready"));
  std::int64_t first = 0;
  {
    // The build's task sets `pid` while this thread reads it, so the read goes through mu.
    std::lock_guard lock{a.mu};
    first = a.pid;
  }
  EXPECT_NE(first, 0);
  std::vector<std::int64_t> killed;
  // The wrapper records the id and still ends the process; a recorder alone would leave the build
  // waiting on "sleep 600".
  a.kill = [&](std::int64_t p) {
    killed.push_back(p);
    term::Kill(p);
  };
  a.cancel();
  serveSetup("echo second\nsleep 600\n");
  a.build();
  {
    std::lock_guard lock{a.mu};
    // The second setup may or may not have started by now, so the id can be 0 or the new one; just
    // the old one is ruled out.
    EXPECT_NE(a.pid, first);
  }
  ASSERT_TRUE(waitForOutput("second"));
  std::int64_t second = 0;
  {
    std::lock_guard lock{a.mu};
    second = a.pid;
  }
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  a.cancel();
  a.waitForBuild();
  EXPECT_EQ(killed, (std::vector<std::int64_t>{first, second}));
  std::lock_guard lock{a.mu};
  EXPECT_EQ(a.pid, 0);
}

TEST_F(BuildRun, ClosingTheWindowEndsTheSetupAndItsTask) {
  serveSetup("sh -c 'sleep 600' &\necho ready\nsleep 600\n");
  a.build();
  ASSERT_TRUE(waitForOutput("ready"));
  // No waitForBuild() follows, so this call has to wait for the task itself; otherwise the log
  // could lack its last line when it is read.
  a.stopBuildForExit();
  // The task has ended by now: its log is closed with the cancelled build's trailer.
  EXPECT_NE(buildLog().find("\n== exit code -2 after "), std::string::npos) << buildLog();
}

TEST_F(BuildRun, TheComputerIsKeptAwakeFromTheFirstDownloadToTheEnd) {
  serveSetup("printf 'exit 0\\n' > play-fixture.sh\n");
  int holds = 0, releases = 0;
  std::string logAtHold, logAtRelease;
  // The log is copied at the moment of the hold and again at the release, so its contents place
  // both events among the build's own lines.
  a.holdAwake = [&]() -> Result<sys::AwakeHold> {
    ++holds;
    logAtHold = buildLog();
    return sys::AwakeHold{[&] {
      ++releases;
      logAtRelease = buildLog();
    }};
  };
  runToEnd();
  ASSERT_EQ(a.scr, screenDone) << a.reason;
  EXPECT_EQ(holds, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(logAtHold.find("Downloading"), std::string::npos) << logAtHold;
  EXPECT_NE(logAtRelease.find("\n== exit code 0 after "), std::string::npos) << logAtRelease;

  // A cancelled build lets go as well.
  serveSetup("echo ready\nsleep 600\n");
  a.build();
  ASSERT_TRUE(waitForOutput("ready"));
  a.cancel();
  a.waitForBuild();
  EXPECT_EQ(holds, 2);
  EXPECT_EQ(releases, 2);
}

TEST_F(BuildRun, WithoutAnInhibitorTheBuildGoesOnAndTheLogSaysSo) {
  serveSetup("printf 'exit 0\\n' > play-fixture.sh\n");
  a.holdAwake = []() -> Result<sys::AwakeHold> { return fail("no inhibitor answered"); };
  runToEnd();
  EXPECT_EQ(a.scr, screenDone) << a.reason;
  EXPECT_NE(diagLog().find("the computer may sleep during the build: no inhibitor answered\n"),
            std::string::npos)
      << diagLog();
}

TEST_F(BuildRun, BuildsInTheSameSecondKeepLogsOfTheirOwn) {
  serveSetup("echo ready\nsleep 600\n");
  a.build();
  ASSERT_TRUE(waitForOutput("ready"));
  const std::string firstLog = a.logPath;
  a.cancel();
  serveSetup("echo second\n");
  a.build();
  a.waitForBuild();
  // The time in a log's name goes down to the second, so two builds begun in the same second need
  // something more to tell their names apart.
  EXPECT_NE(a.logPath, firstLog);
  const std::string first = test::readAll(firstLog), second = test::readAll(a.logPath);
  EXPECT_NE(first.find("ready"), std::string::npos) << first;
  EXPECT_NE(first.find("\n== exit code -2 after "), std::string::npos) << first;
  EXPECT_EQ(second.find("ready"), std::string::npos) << second;
  // The first build's task may write its trailer after the second build was asked for; it must
  // still land in the first log.
  EXPECT_EQ(second.find("exit code -2"), std::string::npos) << second;
  EXPECT_NE(second.find("second"), std::string::npos) << second;
}

}  // namespace
}  // namespace recomp::app
