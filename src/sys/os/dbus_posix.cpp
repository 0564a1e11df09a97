#include "sys/os/dbus_posix.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace recomp::sys::bus {
namespace {

template <class F>
bool load(void* handle, F& function, const char* name) {
  function = reinterpret_cast<F>(dlsym(handle, name));
  return function != nullptr;
}

std::optional<Library> openLibrary() {
  void* handle = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  Library l{};
  const bool all = load(handle, l.errorInit, "dbus_error_init") &&
                   load(handle, l.errorFree, "dbus_error_free") &&
                   load(handle, l.openPrivate, "dbus_connection_open_private") &&
                   load(handle, l.setUniqueName, "dbus_bus_set_unique_name") &&
                   load(handle, l.setExitOnDisconnect, "dbus_connection_set_exit_on_disconnect") &&
                   load(handle, l.close, "dbus_connection_close") &&
                   load(handle, l.unrefConnection, "dbus_connection_unref") &&
                   load(handle, l.send, "dbus_connection_send") &&
                   load(handle, l.flush, "dbus_connection_flush") &&
                   load(handle, l.sendAndWait, "dbus_connection_send_with_reply_and_block") &&
                   load(handle, l.newMethodCall, "dbus_message_new_method_call") &&
                   load(handle, l.newSignal, "dbus_message_new_signal") &&
                   load(handle, l.setNoReply, "dbus_message_set_no_reply") &&
                   load(handle, l.unrefMessage, "dbus_message_unref") &&
                   load(handle, l.getArgs, "dbus_message_get_args") &&
                   load(handle, l.iterInitAppend, "dbus_message_iter_init_append") &&
                   load(handle, l.iterAppendBasic, "dbus_message_iter_append_basic") &&
                   load(handle, l.iterOpen, "dbus_message_iter_open_container") &&
                   load(handle, l.iterClose, "dbus_message_iter_close_container");
  // The handle stays open: the window library may hold the same one, and its functions are
  // kept in the table for the program's life.
  if (!all) return std::nullopt;
  return l;
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string{value};
}

constexpr std::chrono::milliseconds helloLimit{1000};

bool socketExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

const Library* library() {
  // Read-only once made; the first call's thread makes it.
  static const std::optional<Library> lib = openLibrary();
  return lib ? &*lib : nullptr;
}

std::optional<std::string> address(
    Kind kind, const std::function<std::optional<std::string>(const char*)>& env,
    const std::function<bool(const std::string&)>& exists) {
  const bool system = kind == Kind::system;
  if (auto set = env(system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS");
      set && !set->empty()) {
    return set;
  }
  if (system) return "unix:path=/var/run/dbus/system_bus_socket";
  if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    const std::string socket = *runtime + "/bus";
    if (exists(socket)) return "unix:path=" + socket;
  }
  return std::nullopt;
}

void MessageUnref::operator()(DBusMessage* m) const {
  if (m) library()->unrefMessage(m);
}

Args::Args(DBusMessage* m) : lib_(library()) {
  lib_->iterInitAppend(m, &iter_);
}

Args& Args::text(std::string_view s) {
  const std::string copy{s};
  const char* p = copy.c_str();
  lib_->iterAppendBasic(&iter_, DBUS_TYPE_STRING, static_cast<const void*>(&p));
  return *this;
}

Args& Args::u32(std::uint32_t v) {
  const dbus_uint32_t value = v;
  lib_->iterAppendBasic(&iter_, DBUS_TYPE_UINT32, &value);
  return *this;
}

Args& Args::i32(std::int32_t v) {
  const dbus_int32_t value = v;
  lib_->iterAppendBasic(&iter_, DBUS_TYPE_INT32, &value);
  return *this;
}

Args& Args::texts(std::span<const std::string> list) {
  DBusMessageIter array{};
  lib_->iterOpen(&iter_, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array);
  for (const std::string& s : list) {
    const char* p = s.c_str();
    lib_->iterAppendBasic(&array, DBUS_TYPE_STRING, static_cast<const void*>(&p));
  }
  lib_->iterClose(&iter_, &array);
  return *this;
}

Args& Args::dict(std::span<const Entry> entries) {
  DBusMessageIter array{};
  lib_->iterOpen(&iter_, DBUS_TYPE_ARRAY, "{sv}", &array);
  for (const Entry& e : entries) {
    DBusMessageIter entry{}, variant{};
    lib_->iterOpen(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    const char* key = e.key.c_str();
    lib_->iterAppendBasic(&entry, DBUS_TYPE_STRING, static_cast<const void*>(&key));
    if (const auto* d = std::get_if<double>(&e.value)) {
      lib_->iterOpen(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_DOUBLE_AS_STRING, &variant);
      lib_->iterAppendBasic(&variant, DBUS_TYPE_DOUBLE, d);
    } else if (const auto* b = std::get_if<bool>(&e.value)) {
      const dbus_bool_t value = *b ? TRUE : FALSE;
      lib_->iterOpen(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
      lib_->iterAppendBasic(&variant, DBUS_TYPE_BOOLEAN, &value);
    } else {
      const char* s = std::get<std::string>(e.value).c_str();
      lib_->iterOpen(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &variant);
      lib_->iterAppendBasic(&variant, DBUS_TYPE_STRING, static_cast<const void*>(&s));
    }
    lib_->iterClose(&entry, &variant);
    lib_->iterClose(&array, &entry);
  }
  lib_->iterClose(&iter_, &array);
  return *this;
}

Message methodCall(const char* destination, const char* path, const char* interface,
                   const char* member) {
  const Library* lib = library();
  if (!lib) return nullptr;
  return Message{lib->newMethodCall(destination, path, interface, member)};
}

Message signal(const char* path, const char* interface, const char* member) {
  const Library* lib = library();
  if (!lib) return nullptr;
  return Message{lib->newSignal(path, interface, member)};
}

ErrorText::ErrorText() {
  if (const Library* lib = library()) lib->errorInit(&e_);
}
ErrorText::~ErrorText() {
  if (set()) library()->errorFree(&e_);
}
std::string ErrorText::text() const {
  if (!set()) return "unknown failure";
  return e_.message ? std::string{e_.message} : std::string{e_.name};
}

Result<Connection> Connection::open(Kind kind) {
  const auto where = address(kind, environment, socketExists);
  if (!where) return fail("no session bus");
  return openAt(*where);
}

Result<Connection> Connection::openAt(const std::string& address) {
  const Library* lib = library();
  if (!lib) return fail("libdbus-1.so.3 is not there");
  ErrorText error;
  DBusConnection* c = lib->openPrivate(address.c_str(), error.get());
  if (!c) return fail(error.text());
  Connection connection{c};
  // A bus that goes away must not end the program, as libdbus would by default for the buses
  // it opens itself.
  lib->setExitOnDisconnect(c, FALSE);
  // The hello that dbus_bus_register would send, with a limit of our own instead of its 25 s.
  auto hello =
      methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
  auto reply = connection.call(hello, helloLimit);
  if (!reply) return std::unexpected(reply.error());
  const char* name = nullptr;
  if (!lib->getArgs(reply->get(), error.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
    return fail(error.text());
  if (!lib->setUniqueName(c, name)) return fail("out of memory");
  return connection;
}

Connection::Connection(Connection&& other) noexcept : c_(std::exchange(other.c_, nullptr)) {}
Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    reset();
    c_ = std::exchange(other.c_, nullptr);
  }
  return *this;
}
Connection::~Connection() {
  reset();
}

void Connection::reset() {
  if (!c_) return;
  const Library* lib = library();
  lib->close(c_);  // a private connection is closed by its owner before its last reference goes
  lib->unrefConnection(c_);
  c_ = nullptr;
}

Result<Message> Connection::call(const Message& request, std::chrono::milliseconds limit) {
  if (!request) return fail("out of memory");
  ErrorText error;
  DBusMessage* reply =
      library()->sendAndWait(c_, request.get(), static_cast<int>(limit.count()), error.get());
  if (!reply) return fail(error.text());
  return Message{reply};
}

Status Connection::post(const Message& message) {
  if (!message) return fail("out of memory");
  library()->setNoReply(message.get(), TRUE);
  if (!library()->send(c_, message.get(), nullptr)) return fail("out of memory");
  library()->flush(c_);
  return {};
}

}  // namespace recomp::sys::bus
