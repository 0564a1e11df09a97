// Whole builds of the fixture port driven headless: a loopback server serves the port's
// archive with a setup script that the test writes, and the build runs it for real in a
// console of its own. The platform's test files hold the scripts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "app/app.h"
#include "port/build_info.h"
#include "port/diag_log.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "test_embedded.h"

namespace recomp::app::test {

using recomp::test::readAll;

// Starts a build, waits for its task and runs what the task handed to the UI thread.
inline void runBuildToEnd(App& a) {
  a.build();
  a.waitForBuild();
  a.runLater();
}

// The transcript as text, a line feed after every line.
inline std::string transcriptText(App& a) {
  std::lock_guard lock{a.mu};
  std::string all;
  for (const auto& line : a.transcript.lines)
    all += line + "\n";
  return all;
}

class BuildRunFixture : public ::testing::Test {
 protected:
  // The setup script that the fixture manifest's setup command runs on this system.
  static constexpr const char* scriptName = port::windows ? "setup.cmd" : "setup.sh";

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
                          if (req.matches[1] != std::string{port::commit}) {
                            res.status = 404;
                            return;
                          }
                          res.set_content(archive, "application/zip");
                        });
    server.start();
    a.m = *port::decodeManifest(testdata::fixtureManifest());
    a.st = port::state{tmp.path("root"), tmp.mkdir("game"), ""};
    tmp.write("game/game.exe");
    tmp.write("game/DATA.PAK");
    a.stPath =
        tmp.path(std::filesystem::path{"config/forgeway/port.json"}.make_preferred().string());
    a.archiveBase = server.base();
    a.fetchRetry.waits.clear();  // one attempt, unless a test plans more
  }

  void TearDown() override {
    releaseServer();
    a.waitForBuild();
  }

  // The port's archive holds the setup script with `script` (and the commit as its comment).
  void serveSetup(const std::string& script) {
    archive = recomp::test::zipBytes(tmp.path("scratch.zip"),
                                     {{std::string{"port-main/"} + scriptName, script, 0100755}},
                                     std::string{port::commit});
  }

  void runToEnd() { runBuildToEnd(a); }
  std::string transcript() { return transcriptText(a); }

  // Polls until `ready` holds; a bounded wait for the setup to get there.
  template <class Ready>
  static bool waitFor(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  bool waitForOutput(const std::string& text) {
    return waitFor([&] { return transcript().find(text) != std::string::npos; });
  }
  static bool waitForFile(const std::string& path) {
    return waitFor([&] {
      std::error_code ec;
      return std::filesystem::is_regular_file(path, ec);
    });
  }

  void releaseServer() {
    std::lock_guard lock{serverMu};
    stall = false;
    requested.notify_all();
  }

  static std::string diagLog() { return readAll(port::logPath()); }
  std::string buildLog() const { return readAll(a.logPath); }

  recomp::test::TempDir tmp;
  // Where the system takes the user's folders from the environment, they lie in `tmp`.
  recomp::test::EnvOverride home{"HOME", tmp.mkdir("home")};
  recomp::test::EnvOverride config{"XDG_CONFIG_HOME", tmp.mkdir("config")};
  recomp::test::LoopbackServer server;
  std::mutex serverMu;
  std::condition_variable requested;
  int requests = 0;
  bool stall = false;
  std::string archive;
  App a;
};

}  // namespace recomp::app::test
