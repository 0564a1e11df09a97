// The panic guard and the fatal stop, in a child process each (death tests).
#include "app/fatal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace recomp::app {
namespace {

class Guard : public ::testing::Test {
 protected:
  // The child is forked from this process ("fast" style), so it writes under this fixture's
  // folder; a re-executed child would make a folder of its own.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

  test::TempDir tmp;
  test::EnvOverride config{"XDG_CONFIG_HOME", tmp.mkdir("config")};
  test::EnvOverride display{"DISPLAY", std::nullopt};
  test::EnvOverride wayland{"WAYLAND_DISPLAY", std::nullopt};

  std::string logText() const { return test::readAll(tmp.path("config/forgeway/launcher.log")); }
};

const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) )";

TEST_F(Guard, FatalLogsPrintsAndExitsWithOne) {
  EXPECT_EXIT(fatal(Error{"it broke"}), ::testing::ExitedWithCode(1), "^it broke\n$");
  EXPECT_TRUE(std::regex_match(logText(), std::regex(stamp + "stopped: it broke\n"))) << logText();
}

TEST_F(Guard, AnUncaughtExceptionIsLoggedWithItsStackThenStops) {
  EXPECT_EXIT(
      {
        installGuard();
        std::thread([] { throw std::out_of_range("index 7 out of range"); }).join();
      },
      ::testing::ExitedWithCode(1), "^index 7 out of range\n$");
  const std::string log = logText();
  // The panic entry spans several lines (the trace); the stop entry follows it.
  EXPECT_TRUE(std::regex_search(log, std::regex("^" + stamp + "panic: index 7 out of range\n  ")))
      << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("\n" + stamp + "stopped: index 7 out of range\n$")))
      << log;
}

TEST_F(Guard, AFatalSignalIsAPanic) {
  EXPECT_EXIT(
      {
        installGuard();
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(1), "signal SIGSEGV: segmentation violation");
  EXPECT_NE(logText().find("panic: signal SIGSEGV: segmentation violation\n"), std::string::npos);
  EXPECT_NE(logText().find("stopped: signal SIGSEGV: segmentation violation\n"), std::string::npos);
}

}  // namespace
}  // namespace recomp::app
