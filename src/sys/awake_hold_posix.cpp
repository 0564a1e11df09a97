// The login manager's inhibitor on the system bus ("sleep:idle", mode "block"), whose file
// descriptor is the hold; else the desktop's screen saver on the session bus, released with
// UnInhibit and kept only while its connection is open.
#include <fmt/format.h>

#include <chrono>

#include "sys/awake_hold.h"
#include "sys/os/dbus_posix.h"
#include "sys/os/fd_posix.h"

namespace recomp::sys {
namespace {

constexpr std::chrono::milliseconds answerLimit{5000};

Result<AwakeHold> fromLoginManager(std::string_view who, std::string_view why) {
  auto bus = bus::Connection::open(bus::Kind::system);
  if (!bus) return std::unexpected(bus.error());
  auto request = bus::methodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", "Inhibit");
  if (!request) return fail("out of memory");
  bus::Args{request.get()}.text("sleep:idle").text(who).text(why).text("block");
  auto reply = bus->call(request, answerLimit);
  if (!reply) return std::unexpected(reply.error());
  int received = -1;
  bus::ErrorText error;
  if (!bus::library()->getArgs(reply->get(), error.get(), DBUS_TYPE_UNIX_FD, &received,
                               DBUS_TYPE_INVALID)) {
    return fail(error.text());
  }
  // The descriptor is the program's own copy: closing it ends the hold.
  return AwakeHold{[fd = Fd{received}]() mutable { fd.reset(); }};
}

Result<AwakeHold> fromScreenSaver(std::string_view who, std::string_view why) {
  auto bus = bus::Connection::open(bus::Kind::session);
  if (!bus) return std::unexpected(bus.error());
  auto request = bus::methodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                 "org.freedesktop.ScreenSaver", "Inhibit");
  if (!request) return fail("out of memory");
  bus::Args{request.get()}.text(who).text(why);
  auto reply = bus->call(request, answerLimit);
  if (!reply) return std::unexpected(reply.error());
  dbus_uint32_t cookie = 0;
  bus::ErrorText error;
  if (!bus::library()->getArgs(reply->get(), error.get(), DBUS_TYPE_UINT32, &cookie,
                               DBUS_TYPE_INVALID)) {
    return fail(error.text());
  }
  // The screen saver also drops a hold whose connection closes; the hold says so itself first.
  return AwakeHold{[held = std::move(*bus), cookie]() mutable {
    auto release = bus::methodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                   "org.freedesktop.ScreenSaver", "UnInhibit");
    if (!release) return;
    bus::Args{release.get()}.u32(cookie);
    (void)held.call(release, answerLimit);
  }};
}

}  // namespace

Result<AwakeHold> holdAwake(std::string_view who, std::string_view why) {
  auto login = fromLoginManager(who, why);
  if (login) return login;
  auto saver = fromScreenSaver(who, why);
  if (saver) return saver;
  return fail(fmt::format("the login manager: {}; the screen saver: {}", login.error().message(),
                          saver.error().message()));
}

}  // namespace recomp::sys
