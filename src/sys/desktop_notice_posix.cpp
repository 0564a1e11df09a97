#include "sys/desktop_notice.h"
#include "sys/os/dbus_posix.h"

namespace recomp::sys {

Status notify(const Notice& notice) {
  auto bus = bus::Connection::open(bus::Kind::session);
  if (!bus) return std::unexpected(bus.error());
  auto call = bus::methodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                              "org.freedesktop.Notifications", "Notify");
  if (!call) return fail("out of memory");
  constexpr std::int32_t serverDefault = -1;  // how long it shows
  bus::Args{call.get()}
      .text(notice.app)
      .u32(0)  // a new notification, replacing none
      .text(notice.icon)
      .text(notice.summary)
      .text(notice.body)
      .texts({})  // no actions
      .dict({})   // no hints
      .i32(serverDefault);
  return bus->post(call);
}

}  // namespace recomp::sys
