// The desktop's message bus, spoken through libdbus opened at run time: the installer links no
// bus library, so it starts where there is none (the portable build), and the window library
// loads the same one anyway.
#pragma once

#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/error.h"

namespace recomp::sys::bus {

// The functions of libdbus that the installer calls.
struct Library {
  decltype(&dbus_error_init) errorInit;
  decltype(&dbus_error_free) errorFree;
  decltype(&dbus_connection_open_private) openPrivate;
  decltype(&dbus_bus_set_unique_name) setUniqueName;
  decltype(&dbus_connection_set_exit_on_disconnect) setExitOnDisconnect;
  decltype(&dbus_connection_close) close;
  decltype(&dbus_connection_unref) unrefConnection;
  decltype(&dbus_connection_send) send;
  decltype(&dbus_connection_flush) flush;
  decltype(&dbus_connection_send_with_reply_and_block) sendAndWait;
  decltype(&dbus_message_new_method_call) newMethodCall;
  decltype(&dbus_message_new_signal) newSignal;
  decltype(&dbus_message_set_no_reply) setNoReply;
  decltype(&dbus_message_unref) unrefMessage;
  decltype(&dbus_message_get_args) getArgs;
  decltype(&dbus_message_iter_init_append) iterInitAppend;
  decltype(&dbus_message_iter_append_basic) iterAppendBasic;
  decltype(&dbus_message_iter_open_container) iterOpen;
  decltype(&dbus_message_iter_close_container) iterClose;
};

// The library, opened on first use and kept; null where the system has none.
const Library* library();

enum class Kind { system, session };

// Where the bus of `kind` listens, from the environment as `env` reads it: the bus's own
// variable (DBUS_SYSTEM_BUS_ADDRESS, DBUS_SESSION_BUS_ADDRESS); else for the system bus its
// well-known socket, for the session bus the socket "bus" in XDG_RUNTIME_DIR when `exists`
// finds it there. Nothing when there is no session bus: one is never started, since starting
// one forks from a program whose other threads may hold locks.
std::optional<std::string> address(
    Kind kind, const std::function<std::optional<std::string>(const char*)>& env,
    const std::function<bool(const std::string&)>& exists);

struct MessageUnref {
  void operator()(DBusMessage* m) const;
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A value of a dictionary of variants (a{sv}), as the desktop's interfaces take them.
using Variant = std::variant<double, bool, std::string>;
struct Entry {
  std::string key;
  Variant value;
};

// The arguments of a message, appended in order.
class Args {
 public:
  explicit Args(DBusMessage* m);
  Args& text(std::string_view s);
  Args& u32(std::uint32_t v);
  Args& i32(std::int32_t v);
  Args& texts(std::span<const std::string> list);  // as
  Args& dict(std::span<const Entry> entries);      // a{sv}

 private:
  const Library* lib_;
  DBusMessageIter iter_{};
};

// A method call or a signal; null when the library is missing or out of memory.
Message methodCall(const char* destination, const char* path, const char* interface,
                   const char* member);
Message signal(const char* path, const char* interface, const char* member);

// A connection of the program's own to a bus, closed with its owner.
class Connection {
 public:
  // Connects and says hello to the bus of `kind` (address() over the program's environment).
  // A bus that does not answer the hello within a second counts as none, not after libdbus's
  // 25 s: the window's thread shows the bar outside and the notices. (libdbus waits without a
  // limit for a bus that never authenticates, as it does in the window library's own calls.)
  static Result<Connection> open(Kind kind);
  static Result<Connection> openAt(const std::string& address);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Sends a method call and waits at most `limit` for its reply; an error reply is a failure
  // with the bus's words.
  Result<Message> call(const Message& request, std::chrono::milliseconds limit);
  // Sends a signal, or a call whose answer nobody waits for, and writes it out at once.
  Status post(const Message& message);

 private:
  explicit Connection(DBusConnection* c) : c_(c) {}
  void reset();
  DBusConnection* c_ = nullptr;
};

// The text of a libdbus error, freed once read.
class ErrorText {
 public:
  ErrorText();
  ~ErrorText();
  ErrorText(const ErrorText&) = delete;
  ErrorText& operator=(const ErrorText&) = delete;
  DBusError* get() { return &e_; }
  bool set() const { return e_.name != nullptr; }
  std::string text() const;

 private:
  DBusError e_{};
};

}  // namespace recomp::sys::bus
