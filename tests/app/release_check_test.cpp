// The release check on its task: what it stores for the header's button.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>

#include "app/app.h"
#include "support/http_server.h"

namespace recomp::app {
namespace {

// Serves a canned release list from a loopback server, points the App at it, runs the release
// check and waits for its task to end before anything is compared. The route must be registered
// and the server started before the check, since the check needs its base address. What the task
// stored is read back under the App's mutex.
class ReleaseTask : public ::testing::Test {
 protected:
  void TearDown() override { server.stop(); }

  void check(const std::string& body) {
    server.routes().Get("/repos/owner/port/releases",
                        [body](const httplib::Request&, httplib::Response& res) {
                          res.set_content(body, "application/json");
                        });
    server.start();
    a.apiBase = server.base();
    a.m.Repo = "owner/port";
    a.startReleaseCheck();
    a.waitForTasks();
  }
  std::pair<std::string, std::string> stored() {
    std::lock_guard lock{a.mu};
    return {a.newTag, a.newURL};
  }
  App a;
  test::LoopbackServer server;
  std::atomic<int> wakes{0};
  // Declared after the App and the counter its callback uses, so it is destroyed before both.
  gfx::WakeLine::Connection line = a.wakeLine.open([this] { ++wakes; });
};

TEST_F(ReleaseTask, StoresTheNewerRelease) {
  check(R"([{"tag_name":"v9.9.9","html_url":"https://h/9"}])");
  EXPECT_EQ(stored(), (std::pair<std::string, std::string>{"v9.9.9", "https://h/9"}));
  EXPECT_EQ(wakes, 1) << "the window may be resting: the header's button must show";
}

TEST_F(ReleaseTask, IgnoresAnAddressThatIsNotHttps) {
  check(R"([{"tag_name":"v9.9.9","html_url":"file:///tmp/run.sh"}])");
  EXPECT_EQ(stored(), (std::pair<std::string, std::string>{}));
}

}  // namespace
}  // namespace recomp::app
