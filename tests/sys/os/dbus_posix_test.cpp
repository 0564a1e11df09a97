// Where the buses are looked for: the variables first, never a bus started on the way.
#include "sys/os/dbus_posix.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace recomp::sys::bus {
namespace {

// The environment and the file check are passed in as functions, so no case depends on the buses
// of the machine running the test.
TEST(BusAddress, TheVariablesThenTheWellKnownSockets) {
  struct Case {
    const char* what;
    Kind kind;
    std::map<std::string, std::string> env;
    // Whether the socket in the runtime folder exists. It has no effect unless XDG_RUNTIME_DIR is
    // set, as the "no session at all" case shows.
    bool runtimeSocket;
    std::optional<std::string> want;
  };
  const std::string runtime = "/run/user/1000";
  const Case cases[] = {
      {"system variable",
       Kind::system,
       {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/x"}},
       false,
       "unix:path=/x"},
      {"system default", Kind::system, {}, false, "unix:path=/var/run/dbus/system_bus_socket"},
      {"empty system variable",
       Kind::system,
       {{"DBUS_SYSTEM_BUS_ADDRESS", ""}},
       false,
       "unix:path=/var/run/dbus/system_bus_socket"},
      {"session variable",
       Kind::session,
       {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/y"}, {"XDG_RUNTIME_DIR", runtime}},
       true,
       "unix:path=/y"},
      {"the session's socket",
       Kind::session,
       {{"XDG_RUNTIME_DIR", runtime}},
       true,
       "unix:path=/run/user/1000/bus"},
      {"no socket there", Kind::session, {{"XDG_RUNTIME_DIR", runtime}}, false, std::nullopt},
      {"no session at all", Kind::session, {}, true, std::nullopt},
      {"the system's variable is not the session's",
       Kind::session,
       {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/x"}},
       false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps an unset variable (nullopt) apart from one set to empty text. For the system bus both
    // must lead to the default socket.
    const auto env = [&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    // Says yes to one path only. With the flag set, /run/user/1000/bus exists and the session
    // address becomes unix:path=/run/user/1000/bus; without it there is no address.
    const auto exists = [&](const std::string& path) {
      return c.runtimeSocket && path == runtime + "/bus";
    };
    EXPECT_EQ(address(c.kind, env, exists), c.want);
  }
}

}  // namespace
}  // namespace recomp::sys::bus
