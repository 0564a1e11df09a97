// The desktop's notification as a stand-in notification service receives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bus_stand_in_posix.h"
#include "support/temp_dir.h"
#include "sys/desktop_notice.h"

namespace recomp::sys {
namespace {

using Args = std::vector<std::string>;

TEST(DesktopNotice, TheNotificationServiceGetsTheNotice) {
  test::TempDir tmp;
  test::PrivateBus session{tmp, "session"};
  ASSERT_FALSE(session.address().empty()) << "dbus-daemon did not start";
  // notify takes no address, so the variable is what leads it to the private bus; it has to be set
  // before the call.
  const test::EnvOverride address{"DBUS_SESSION_BUS_ADDRESS", session.address()};
  test::ServiceStandIn service{session.address(), {"org.freedesktop.Notifications"}};
  ASSERT_TRUE(service.connected());

  ASSERT_TRUE(notify({.app = "Night Run",
                      .icon = "forgeway-night-run",
                      .summary = "Your recomp is ready to play",
                      .body = {}}));
  // The call arrives over the bus, so the test waits for it by its method name.
  const auto calls = service.waitFor("Notify");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].interface, "org.freedesktop.Notifications");
  // Name, replaced id, icon, summary, body, actions, hints, how long it shows.
  EXPECT_EQ(calls[0].args, (Args{"Night Run", "0", "forgeway-night-run",
                                 "Your recomp is ready to play", "", "[]", "[]", "-1"}));
}

TEST(DesktopNotice, WithoutASessionBusItFails) {
  test::TempDir tmp;
  // The address names a socket that nobody made, so the call fails and cannot reach the desktop of
  // whoever runs the test.
  const test::EnvOverride address{"DBUS_SESSION_BUS_ADDRESS",
                                  "unix:path=" + tmp.path("no-session-bus")};
  EXPECT_FALSE(
      notify({.app = "Night Run", .icon = {}, .summary = "The build stopped", .body = {}}));
}

}  // namespace
}  // namespace recomp::sys
