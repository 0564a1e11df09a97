// Whole builds driven headless: a loopback server serves the port's archive, a real setup
// script runs in a real pseudo terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <regex>

#include "app/app.h"
#include "app/build_info.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace recomp::app {
namespace {

constexpr const char* manifestJson = R"({
  "title": "Fixture", "repo": "owner/port",
  "game": {"name": "G", "files": ["game.exe"]},
  "setup": {"default": ["sh", "setup.sh", "{game}"]},
  "play": "play-*"
})";

class BuildRun : public ::testing::Test {
 protected:
  void SetUp() override {
    server.routes().Get(R"(/owner/port/archive/(.+)\.zip)",
                        [this](const httplib::Request& req, httplib::Response& res) {
                          std::unique_lock lock{serverMu};
                          ++requests;
                          requested.notify_all();
                          if (stall) {
                            requested.wait(lock, [this] { return !stall; });
                            res.status = 503;
                            return;
                          }
                          if (req.matches[1] != std::string{commit}) {
                            res.status = 404;
                            return;
                          }
                          res.set_content(archive, "application/zip");
                        });
    server.start();
    a.m = *decodeManifest(manifestJson);
    a.st = state{tmp.path("root"), tmp.mkdir("game"), ""};
    tmp.write("game/game.exe");
    a.stPath = tmp.path("config/forgeway/port.json");
    a.archiveBase = server.base();
  }

  void TearDown() override {
    releaseServer();
    a.waitForBuild();
  }

  // The port's archive holds setup.sh with `script` (and the commit as its comment).
  void serveSetup(const std::string& script) {
    archive = test::zipBytes(tmp.path("scratch.zip"),
                             {{"port-main/setup.sh", script, 0100755}}, std::string{commit});
  }

  void runToEnd() {
    a.build();
    a.waitForBuild();
    a.runLater();
  }

  std::string transcript() {
    std::lock_guard lock{a.mu};
    std::string all;
    for (const auto& line : a.lines) all += line + "\n";
    return all;
  }

  // Polls the transcript until it holds `text`; a bounded wait for the setup to get there.
  bool waitForOutput(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (transcript().find(text) != std::string::npos) return true;
      std::this_thread::yield();
    }
    return false;
  }

  void releaseServer() {
    std::lock_guard lock{serverMu};
    stall = false;
    requested.notify_all();
  }

  std::string diagLog() const { return test::readAll(tmp.path("config/forgeway/launcher.log")); }
  std::string buildLog() const { return test::readAll(a.logPath); }

  test::TempDir tmp;
  test::EnvOverride home{"HOME", tmp.mkdir("home")};
  test::EnvOverride config{"XDG_CONFIG_HOME", tmp.mkdir("config")};
  test::LoopbackServer server;
  std::mutex serverMu;
  std::condition_variable requested;
  int requests = 0;
  bool stall = false;
  std::string archive;
  App a;
};

TEST_F(BuildRun, ASuccessfulBuildShowsTheReadyScreenAndRecordsTheCommit) {
  serveSetup(
      "printf '[1/2] Preparing\\n'\n"
      "printf 'a\\tb\\n'\n"
      "printf '\\033[32mgreen\\033[0m\\n'\n"
      "printf '[2/2] Making scripts\\n'\n"
      "echo \"game is $1\"\n"
      "printf 'exit 0\\n' > play-fixture.sh\n");
  runToEnd();
  EXPECT_EQ(a.scr, screenDone);
  EXPECT_EQ(a.st.Built, commit);
  EXPECT_EQ(a.launchers, std::vector<std::string>{tmp.path("root/port/play-fixture.sh")});
  EXPECT_NE(test::readAll(a.stPath).find(std::string{"\"built\": \""} + std::string{commit}),
            std::string::npos);
  EXPECT_EQ(a.step, 2);
  EXPECT_EQ(a.steps, 2);
  EXPECT_EQ(a.stepText, "Making scripts");
  EXPECT_EQ(a.reason, "");
  const std::string t = transcript();
  EXPECT_NE(t.find("Downloading owner/port (" + std::string{commit} + ")\n"), std::string::npos);
  EXPECT_NE(t.find("\n> sh setup.sh " + tmp.path("game") + "\n"), std::string::npos) << t;
  EXPECT_NE(t.find("a    b\n"), std::string::npos) << t;
  EXPECT_NE(t.find("green\n"), std::string::npos) << t;
  EXPECT_NE(t.find("game is " + tmp.path("game")), std::string::npos) << t;

  EXPECT_TRUE(std::regex_match(a.logPath, std::regex(tmp.path("root/logs/port-") +
                                                     R"(\d{8}-\d{6}\.log)")))
      << a.logPath;
  const std::string log = buildLog();
  EXPECT_TRUE(log.starts_with("recomp installer: owner/port at " + std::string{commit} + ", " +
                              std::string{osName()} + "/amd64\ngame: " + tmp.path("game") +
                              "\nbuilding in: " + tmp.path("root/port") + "\n"))
      << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n== exit code 0 after \d+s\n$)"))) << log;
  EXPECT_NE(diagLog().find("setup exit 0:  (its output: " + a.logPath + ")\n"), std::string::npos)
      << diagLog();
}

TEST_F(BuildRun, TheReasonComesFromTheNewestSetupStoppedLineOrTheExitCode) {
  struct Case {
    const char* script;
    const char* reason;
    screen scr;
  };
  const Case cases[] = {
      {"echo 'Setup stopped: first'\necho 'x Setup stopped:  no game data found  '\nexit 2\n",
       "No game data found", screenFail},
      {"echo 'Setup stopped:'\nexit 2\n", "The setup ended with exit code 2.", screenFail},
      {"exit 0\n", "", screenFail},  // no launch script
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
  EXPECT_NE(buildLog().find("\n== exit code -1 after "), std::string::npos);
}

TEST_F(BuildRun, NoSetupCommandOrOneThatCannotStart) {
  serveSetup("exit 0\n");
  a.m.Setup.clear();
  runToEnd();
  EXPECT_EQ(a.reason, "This installer has no setup command for " + std::string{osName()} + ".");
  EXPECT_EQ(transcript().find("> "), std::string::npos);

  a.m.Setup["default"] = {"no-such-program-anywhere", "x"};
  runToEnd();
  EXPECT_TRUE(a.reason.starts_with("Could not start the setup: ")) << a.reason;
  EXPECT_EQ(a.scr, screenFail);
}

TEST_F(BuildRun, ABuildNeedsAGameFolder) {
  a.st.Game = tmp.path("nowhere");
  a.build();
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.logPath, "");
  EXPECT_FALSE(std::filesystem::exists(a.stPath));
}

TEST_F(BuildRun, CancelDuringTheSetupEndsItsTreeAndLeavesTheScreen) {
  serveSetup("sh -c 'sleep 600' &\necho ready\nsleep 600\n");
  a.build();
  ASSERT_TRUE(waitForOutput("ready"));
  a.cancel();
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
    requested.wait(lock, [this] { return requests > 0; });
  }
  a.cancel();
  a.waitForBuild();  // the download is abandoned without the server's help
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
  a.runLater();
  EXPECT_EQ(a.scr, screenDone);
  EXPECT_NE(transcript().find("second"), std::string::npos);
  EXPECT_EQ(transcript().find("ready"), std::string::npos);  // the first build's lines are gone
  EXPECT_NE(diagLog().find("setup exit -2: "), std::string::npos);
  EXPECT_NE(diagLog().find("setup exit 0: "), std::string::npos);
}

TEST(BuildRunFormat, DurationsReadLikeGo) {
  using namespace std::chrono;
  EXPECT_EQ(formatDuration(milliseconds(999)), "0s");
  EXPECT_EQ(formatDuration(seconds(45)), "45s");
  EXPECT_EQ(formatDuration(seconds(60)), "1m0s");
  EXPECT_EQ(formatDuration(seconds(3723) + milliseconds(900)), "1h2m3s");
  EXPECT_EQ(formatDuration(hours(26)), "26h0m0s");
}

}  // namespace
}  // namespace recomp::app
