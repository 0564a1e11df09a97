// Two installers of one port, each started with the build flag, building in one build root:
// the second says that a build runs in another window and sends no request; once the first is
// killed, nothing it left keeps a third from building.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "port/build_place.h"
#include "support/child_process_posix.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/virtual_display_posix.h"
#include "support/zip_builder.h"

namespace recomp::app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto waitLimit = std::chrono::seconds{30};

// Polls `done` until it holds or the deadline passes.
template <class Done>
bool waitUntil(Done done) {
  const auto until = Clock::now() + waitLimit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(TwoInstallers, TheSecondDoesNotBuildWhileTheFirstDoesAndAKilledOneBlocksNothing) {
  test::TempDir tmp;
  test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";

  const std::string archive = test::zipBytes(
      tmp.path("port.zip"),
      {{"port-main/setup.sh", "printf 'exit 0\\n' > play-port.sh\n", 0100755}}, COMMIT);
  // The first download is held until the test lets it go: its installer is in the middle of
  // its build meanwhile.
  std::mutex mu;
  std::condition_variable changed;
  int requests = 0;
  bool holding = true;
  test::LoopbackServer server;
  server.routes().Get("/owner/port/archive/" COMMIT ".zip",
                      [&](const httplib::Request&, httplib::Response& res) {
                        std::unique_lock lock{mu};
                        const bool first = ++requests == 1;
                        changed.notify_all();
                        if (first) {
                          changed.wait(lock, [&] { return !holding; });
                          res.status = 503;
                          return;
                        }
                        res.set_content(archive, "application/zip");
                      });
  ASSERT_TRUE(server.start(LOOPBACK_PORT)) << "port " << LOOPBACK_PORT << " is taken";
  const auto letGo = [&] {
    std::lock_guard lock{mu};
    holding = false;
    changed.notify_all();
  };
  struct LetGo {
    std::function<void()> fn;
    ~LetGo() { fn(); }
  } atTheEnd{letGo};  // the server's end waits for its handlers

  tmp.write("game/game.exe");
  tmp.write("game/DATA.PAK");
  const std::string statePath = tmp.path("config/forgeway/port.json");
  tmp.write("config/forgeway/port.json",
            R"({"root": ")" + tmp.mkdir("root") + R"(", "game": ")" + tmp.path("game") + R"("})");
  const std::vector<std::string> env{
      "HOME=" + tmp.mkdir("home"), "XDG_CONFIG_HOME=" + tmp.path("config"),
      "TMPDIR=" + tmp.mkdir("tmp"), "PATH=/usr/bin:/bin", "DISPLAY=" + display.name(),
      // no session bus, whose start the window library would fork for (see window_posix_test)
      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + tmp.path("no-session-bus")};
  const auto diag = [&] { return test::readAll(tmp.path("config/forgeway/launcher.log")); };

  std::optional<test::ChildProcess> first;
  first.emplace(LOOPBACK_INSTALLER_EXE, std::vector<std::string>{"-build"}, env);
  ASSERT_TRUE(first->started());
  {
    std::unique_lock lock{mu};
    ASSERT_TRUE(changed.wait_for(lock, waitLimit, [&] { return requests == 1; }));
  }

  test::ChildProcess second(LOOPBACK_INSTALLER_EXE, {"-build"}, env);
  ASSERT_TRUE(second.started());
  const std::string refused =
      " build not started: " + std::string{port::buildRunningElsewhere} + "\n";
  EXPECT_TRUE(waitUntil([&] { return diag().find(refused) != std::string::npos; })) << diag();
  // It says so before its window opens, and may not yet answer a termination as a close.
  second.terminate();
  EXPECT_TRUE(second.waitUntil(Clock::now() + waitLimit));
  {
    std::lock_guard lock{mu};
    EXPECT_EQ(requests, 1);  // the second one asked for nothing
  }

  first.reset();  // killed in the middle of its download
  letGo();
  test::ChildProcess third(LOOPBACK_INSTALLER_EXE, {"-build"}, env);
  ASSERT_TRUE(third.started());
  const std::string built = std::string{"\"built\": \""} + COMMIT + "\"";
  EXPECT_TRUE(waitUntil([&] {
    return test::readAll(statePath).find(built) != std::string::npos ||
           third.waitUntil(Clock::now());
  })) << diag();
  EXPECT_NE(test::readAll(statePath).find(built), std::string::npos) << diag();
  third.terminate();
  EXPECT_EQ(third.waitUntil(Clock::now() + waitLimit), std::optional<int>{0});
}

}  // namespace
}  // namespace recomp::app
