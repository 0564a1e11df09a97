// The sleep hold against stand-ins for the login manager and the screen saver on private
// system and session buses.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/bus_stand_in_posix.h"
#include "support/temp_dir.h"
#include "sys/awake_hold.h"

namespace recomp::sys {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

class AwakeHoldBus : public ::testing::Test {
 protected:
  // Order matters: the buses need the folder and the overrides need the bus addresses. Destruction
  // runs in reverse, so the environment is restored before the buses and the folder go.
  test::TempDir tmp;
  test::PrivateBus system{tmp, "system"};
  test::PrivateBus session{tmp, "session"};
  test::EnvOverride systemAddress{"DBUS_SYSTEM_BUS_ADDRESS", system.address()};
  test::EnvOverride sessionAddress{"DBUS_SESSION_BUS_ADDRESS", session.address()};

  void SetUp() override {
    ASSERT_FALSE(system.address().empty()) << "dbus-daemon did not start";
    ASSERT_FALSE(session.address().empty()) << "dbus-daemon did not start";
  }
};

TEST_F(AwakeHoldBus, TheLoginManagerHoldsUntilTheHoldGoes) {
  test::ServiceStandIn login{system.address(), {"org.freedesktop.login1"}};
  test::ServiceStandIn saver{session.address(), {"org.freedesktop.ScreenSaver"}};
  ASSERT_TRUE(login.connected());
  auto hold = holdAwake("Night Run", "Building the recomp");
  ASSERT_TRUE(hold) << hold.error().message();
  const auto calls = login.seen();
  // Fatal on a mismatch, because calls[0] is read next.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].interface, "org.freedesktop.login1.Manager");
  EXPECT_EQ(calls[0].member, "Inhibit");
  EXPECT_EQ(calls[0].args, (Args{"sleep:idle", "Night Run", "Building the recomp", "block"}));
  EXPECT_FALSE(login.holdReleased(0ms)) << "the descriptor must stay open while held";

  std::optional<AwakeHold> moved{std::move(*hold)};  // a moved hold is the same hold
  // Resetting the moved-from hold must not release the descriptor that `moved` now owns.
  hold->reset();
  EXPECT_FALSE(login.holdReleased(0ms));
  moved.reset();
  EXPECT_TRUE(login.holdReleased(10s));
  EXPECT_TRUE(saver.seen().empty()) << "no fallback when the login manager answers";
}

TEST_F(AwakeHoldBus, WithoutALoginManagerTheScreenSaverHoldsUntilUnInhibit) {
  // The system bus runs but nobody owns the login manager's name there, which leads to the
  // fallback.
  test::ServiceStandIn saver{session.address(), {"org.freedesktop.ScreenSaver"}};
  ASSERT_TRUE(saver.connected());
  {
    // Nothing resets this hold: leaving the block destroys it, and that alone must send UnInhibit.
    auto hold = holdAwake("Night Run", "Building the recomp");
    ASSERT_TRUE(hold) << hold.error().message();
    const auto calls = saver.seen();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].interface, "org.freedesktop.ScreenSaver");
    EXPECT_EQ(calls[0].member, "Inhibit");
    EXPECT_EQ(calls[0].args, (Args{"Night Run", "Building the recomp"}));
  }
  const auto calls = saver.waitFor("UnInhibit");
  // Inhibit is still the first entry, so UnInhibit is calls[1].
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].member, "UnInhibit");
  EXPECT_EQ(calls[1].args, Args{"7"}) << "the cookie that Inhibit gave";
}

TEST(AwakeHoldNoBus, NoInhibitorIsAFailureThatNamesBothWays) {
  test::TempDir tmp;
  // Neither socket exists in the fresh folder, so both connections fail, and the machine's own
  // buses stay out of the test.
  const test::EnvOverride systemAddress{"DBUS_SYSTEM_BUS_ADDRESS",
                                        "unix:path=" + tmp.path("no-system-bus")};
  const test::EnvOverride sessionAddress{"DBUS_SESSION_BUS_ADDRESS",
                                         "unix:path=" + tmp.path("no-session-bus")};
  auto hold = holdAwake("Night Run", "Building the recomp");
  ASSERT_FALSE(hold);
  EXPECT_NE(hold.error().message().find("login manager"), std::string::npos);
  EXPECT_NE(hold.error().message().find("screen saver"), std::string::npos);
}

}  // namespace
}  // namespace recomp::sys
