// The launcher entry's signals as a dock on a private session bus receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bus_stand_in_posix.h"
#include "support/temp_dir.h"
#include "sys/outside_bar.h"

namespace recomp::sys {
namespace {

using Args = std::vector<std::string>;

TEST(OutsideBar, TheLauncherEntryShowsTheBarWhileRunningOnly) {
  test::TempDir tmp;
  test::PrivateBus session{tmp, "session"};
  ASSERT_FALSE(session.address().empty()) << "dbus-daemon did not start";
  // Set before the bar is made, so that its signals go to the private bus and not to the desktop
  // of whoever runs the test.
  const test::EnvOverride address{"DBUS_SESSION_BUS_ADDRESS", session.address()};
  // The listener must be connected before the first show, because D-Bus does not keep signals for
  // those who join later.
  test::ServiceStandIn dock{session.address(), {}};
  ASSERT_TRUE(dock.connected());

  OutsideBar bar{"forgeway-night-run.desktop"};
  ASSERT_TRUE(bar.show(0, {BarState::running, 0.25}));
  ASSERT_TRUE(bar.show(0, {BarState::failed, 0.5}));
  ASSERT_TRUE(bar.show(0, {BarState::none, 0}));
  const auto signals = dock.waitFor("Update", 3);
  ASSERT_EQ(signals.size(), 3u);
  EXPECT_EQ(signals[0].interface, "com.canonical.Unity.LauncherEntry");
  const std::string uri = "application://forgeway-night-run.desktop";
  // The fraction is sent with six decimals, so 0.25 becomes 0.250000. A failed bar still sends its
  // progress of 0.5 but turns visibility off, just as none does.
  EXPECT_EQ(signals[0].args, (Args{uri, "[progress=0.250000 progress-visible=true]"}));
  EXPECT_EQ(signals[1].args, (Args{uri, "[progress=0.500000 progress-visible=false]"}));
  EXPECT_EQ(signals[2].args, (Args{uri, "[progress=0.000000 progress-visible=false]"}));
}

TEST(OutsideBar, WithoutASessionBusEveryShowFailsQuietly) {
  test::TempDir tmp;
  // Points at a socket path in the temporary folder where nothing listens, so connecting fails.
  // Even hiding the bar then reports false.
  const test::EnvOverride address{"DBUS_SESSION_BUS_ADDRESS",
                                  "unix:path=" + tmp.path("no-session-bus")};
  OutsideBar bar{"forgeway-night-run.desktop"};
  EXPECT_FALSE(bar.show(0, {BarState::running, 0.25}));
  EXPECT_FALSE(bar.show(0, {BarState::none, 0}));
}

}  // namespace
}  // namespace recomp::sys
