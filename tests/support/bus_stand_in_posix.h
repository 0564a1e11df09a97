// A private message bus (a dbus-daemon of the test's own) and a stand-in for the desktop's
// services on it: the login manager's and the screen saver's inhibitors and the notification
// service answer as the real ones do, and every call and launcher-entry signal is recorded.
// The stand-in links libdbus itself; the code under test opens the same library at run time.
#pragma once

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process_posix.h"
#include "support/temp_dir.h"

namespace recomp::test {

// A bus daemon listening on a socket in `tmp`, ended with its owner.
class PrivateBus {
 public:
  PrivateBus(const TempDir& tmp, const std::string& name) {
    const std::string config = tmp.write(
        name + ".conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" +
            tmp.path(name + ".socket") +
            "</listen>\n  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n    <allow send_destination=\"*\" "
            "eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    int ready[2] = {-1, -1};
    if (::pipe(ready) != 0) return;
    daemon_.emplace("dbus-daemon",
                    std::vector<std::string>{"--nofork", "--config-file=" + config,
                                             "--print-address=" + std::to_string(ready[1])},
                    std::vector<std::string>{}, ChildOptions{.keepFd = ready[1]});
    ::close(ready[1]);
    // The daemon prints its address once it listens.
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n')
      address_ += c;
    ::close(ready[0]);
  }

  // Empty when the daemon did not start.
  const std::string& address() const { return address_; }

 private:
  std::optional<ChildProcess> daemon_;
  std::string address_;
};

struct BusCall {
  std::string interface, member;
  std::vector<std::string> args;  // each argument as text; a dictionary as "key=value" items
};

class ServiceStandIn {
 public:
  // Connects to the bus at `address` and owns the well-known `names`.
  ServiceStandIn(const std::string& address, std::vector<std::string> names) {
    DBusError e;
    dbus_error_init(&e);
    c_ = dbus_connection_open_private(address.c_str(), &e);
    if (c_ && !dbus_bus_register(c_, &e)) {
      dbus_connection_close(c_);
      dbus_connection_unref(c_);
      c_ = nullptr;
    }
    if (dbus_error_is_set(&e)) dbus_error_free(&e);
    if (!c_) return;
    for (const auto& name : names)
      dbus_bus_request_name(c_, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    dbus_bus_add_match(c_, "type='signal',interface='com.canonical.Unity.LauncherEntry'", nullptr);
    dbus_connection_flush(c_);
    loop_ = std::thread([this] { run(); });
  }
  ~ServiceStandIn() {
    stop_ = true;
    if (loop_.joinable()) loop_.join();
    if (c_) {
      dbus_connection_close(c_);
      dbus_connection_unref(c_);
    }
    if (heldEnd_ >= 0) ::close(heldEnd_);
  }
  ServiceStandIn(const ServiceStandIn&) = delete;
  ServiceStandIn& operator=(const ServiceStandIn&) = delete;

  bool connected() const { return c_ != nullptr; }

  // The calls and signals seen so far, once `count` of them with the member `member` have come
  // (or what there is after a generous limit).
  std::vector<BusCall> waitFor(const std::string& member, std::size_t count = 1) {
    std::unique_lock lock{mu_};
    seenOne_.wait_for(lock, std::chrono::seconds(10), [&] {
      std::size_t n = 0;
      for (const auto& s : seen_)
        n += s.member == member ? 1 : 0;
      return n >= count;
    });
    return seen_;
  }
  std::vector<BusCall> seen() {
    std::lock_guard lock{mu_};
    return seen_;
  }

  // Whether the login manager's hold handed out has been let go (every copy of its descriptor
  // closed), waiting at most `limit` for it.
  bool holdReleased(std::chrono::milliseconds limit) {
    int end = -1;
    {
      std::lock_guard lock{mu_};
      end = heldEnd_;
    }
    if (end < 0) return false;
    pollfd p{end, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return false;
    char c = 0;
    return ::read(end, &c, 1) == 0;
  }

 private:
  static std::string text(DBusMessageIter* it) {
    switch (dbus_message_iter_get_arg_type(it)) {
      case DBUS_TYPE_STRING: {
        const char* s = nullptr;
        dbus_message_iter_get_basic(it, &s);
        return s;
      }
      case DBUS_TYPE_UINT32:
      case DBUS_TYPE_INT32: {
        dbus_int32_t v = 0;
        dbus_message_iter_get_basic(it, &v);
        return dbus_message_iter_get_arg_type(it) == DBUS_TYPE_UINT32
                   ? std::to_string(static_cast<dbus_uint32_t>(v))
                   : std::to_string(v);
      }
      case DBUS_TYPE_BOOLEAN: {
        dbus_bool_t v = 0;
        dbus_message_iter_get_basic(it, &v);
        return v ? "true" : "false";
      }
      case DBUS_TYPE_DOUBLE: {
        double v = 0;
        dbus_message_iter_get_basic(it, &v);
        return std::to_string(v);
      }
      case DBUS_TYPE_VARIANT: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        return text(&inner);
      }
      case DBUS_TYPE_DICT_ENTRY: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        std::string key = text(&inner);
        dbus_message_iter_next(&inner);
        return key + "=" + text(&inner);
      }
      case DBUS_TYPE_ARRAY: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        std::string all = "[";
        for (bool first = true; dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID;
             dbus_message_iter_next(&inner), first = false) {
          all += (first ? "" : " ") + text(&inner);
        }
        return all + "]";
      }
      default:
        return "?";
    }
  }

  void answer(DBusMessage* m, const BusCall& call) {
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
    DBusMessage* reply = dbus_message_new_method_return(m);
    if (call.member == "Inhibit" && call.interface == "org.freedesktop.login1.Manager") {
      int ends[2] = {-1, -1};
      if (::pipe2(ends, O_CLOEXEC) == 0) {
        dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &ends[1], DBUS_TYPE_INVALID);
        ::close(ends[1]);  // the message holds a copy until it is sent; the caller then the only
        std::lock_guard lock{mu_};
        heldEnd_ = ends[0];
      }
    } else if (call.member == "Inhibit" || call.member == "Notify") {
      const dbus_uint32_t cookie = 7;
      dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
    }
    dbus_connection_send(c_, reply, nullptr);
    dbus_message_unref(reply);
    dbus_connection_flush(c_);
  }

  void run() {
    while (!stop_) {
      // Waits for the socket at most this long, so that the stop is seen.
      if (!dbus_connection_read_write(c_, 50)) return;
      while (DBusMessage* m = dbus_connection_pop_message(c_)) {
        const char* interface = dbus_message_get_interface(m);
        const char* member = dbus_message_get_member(m);
        const int type = dbus_message_get_type(m);
        if (interface && member && std::string{interface} != DBUS_INTERFACE_DBUS &&
            (type == DBUS_MESSAGE_TYPE_METHOD_CALL || type == DBUS_MESSAGE_TYPE_SIGNAL)) {
          BusCall call{interface, member, {}};
          DBusMessageIter it;
          if (dbus_message_iter_init(m, &it)) {
            do {
              call.args.push_back(text(&it));
            } while (dbus_message_iter_next(&it));
          }
          {
            // Recorded before the answer, which is what the caller waits for.
            std::lock_guard lock{mu_};
            seen_.push_back(call);
            seenOne_.notify_all();
          }
          answer(m, call);
        }
        dbus_message_unref(m);
      }
    }
  }

  DBusConnection* c_ = nullptr;
  std::thread loop_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::condition_variable seenOne_;
  std::vector<BusCall> seen_;
  int heldEnd_ = -1;
};

}  // namespace recomp::test
