// The runner on a pseudo terminal. The command runs in a new session whose controlling terminal
// is the pseudo terminal, led by a keeper process (see keeper_posix.h). A waiter thread reaps
// the keeper, which ends with the command, and then closes the write end of the "exited" pipe,
// which is how the reader learns that the process has ended. Reading ends when every holder of the
// terminal has closed it, or once the process has ended and what it left in the terminal has been
// read, whichever comes first: a background descendant that keeps the terminal open must not keep
// the build waiting.
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <optional>
#include <system_error>
#include <thread>

#include "sys/crash_stack.h"
#include "sys/os/child_start_posix.h"
#include "sys/os/exit_code_posix.h"
#include "sys/os/fd_posix.h"
#include "sys/os/system_error_posix.h"
#include "sys/search_path.h"
#include "term/keeper_posix.h"
#include "term/kill.h"
#include "term/runner.h"

namespace recomp::term {

using sys::Fd;
using sys::systemError;

struct Console {
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  // A Proc that goes without Wait still lets the waiter reap its process.
  ~Console() { letGo(); }

  // The process may be reaped from now on; until then its id stays taken.
  void letGo() {
    if (!released) {
      released = true;
      release.set_value();
    }
  }

  Fd terminal;  // our side of the pseudo terminal, non-blocking
  Fd exited;    // end of file once the process has ended
  std::future<std::int64_t> exitCode;
  std::promise<void> release;
  bool released = false;
  bool ended = false;           // the reader has seen `exited` signal the end
  std::size_t drainBudget = 0;  // bytes still read after the end, see Read
  std::optional<std::int64_t> code;
};

namespace {

// What a terminal can hold once its writer has ended is far below this; the limit only stops a
// descendant that keeps writing after the process ended from holding the reader forever.
constexpr std::size_t drainAfterEnd = 1 << 20;

// The code of an ended child as waitid reports it: the exit status, or 128 + the signal.
std::int64_t codeOf(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return info.si_status;
  if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) return 128 + info.si_status;
  return 0;
}

// The waiter: learns that `pid` has ended without reaping it, signals the end by closing
// `exited` and hands the code over. The process is reaped only once the Proc lets it go (Wait,
// or the Proc's end): until then its id, which Kill takes, cannot name another process.
void waitFor(pid_t pid, std::promise<std::int64_t> code, Fd exited, std::future<void> release) {
  const sys::CrashStack crashStack;
  siginfo_t info{};
  int result;
  do {
    result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  } while (result < 0 && errno == EINTR);
  exited.reset();
  code.set_value(result == 0 ? codeOf(info) : 0);
  release.wait();
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The pseudo terminal's leader side and the path of its other side.
struct Terminal {
  Fd leader;
  std::string name;
};

Result<Terminal> openTerminal() {
  Fd leader{::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)};
  if (!leader) return systemError("opening a pseudo terminal", errno);
  char name[128];
  if (::grantpt(leader.get()) != 0 || ::unlockpt(leader.get()) != 0 ||
      ::ptsname_r(leader.get(), name, sizeof name) != 0) {
    return systemError("opening a pseudo terminal", errno);
  }
  winsize size{};
  size.ws_col = consoleColumns;
  size.ws_row = consoleRows;
  if (::ioctl(leader.get(), TIOCSWINSZ, &size) != 0 ||
      ::fcntl(leader.get(), F_SETFL, O_NONBLOCK) != 0) {
    return systemError("setting up the pseudo terminal", errno);
  }
  return Terminal{std::move(leader), name};
}

}  // namespace

Result<Proc> Start(std::string_view dir, std::string_view name, std::span<const std::string> args) {
  auto found = sys::findExecutable(name);
  if (!found) return std::unexpected(found.error());
  // The command starts in `dir`: a path relative to ours must not be read from there.
  auto path = sys::absoluteFromHere(std::move(*found));
  if (!path) return std::unexpected(path.error());

  auto terminal = openTerminal();
  if (!terminal) return std::unexpected(terminal.error());
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return systemError("making a pipe", errno);
  Fd exitedRead{ends[0]};
  Fd exitedWrite{ends[1]};

  auto pid = startKept(*path, args, dir, terminal->name);
  if (!pid) return std::unexpected(pid.error());

  auto console = std::make_shared<Console>();
  console->terminal = std::move(terminal->leader);
  console->exited = std::move(exitedRead);
  std::promise<std::int64_t> code;
  console->exitCode = code.get_future();
  try {
    std::thread{waitFor, *pid, std::move(code), std::move(exitedWrite),
                console->release.get_future()}
        .detach();
  } catch (const std::system_error& e) {
    Kill(*pid);
    ::waitpid(*pid, nullptr, 0);
    return fail(fmt::format("starting the waiter: {}", e.what()));
  }
  return Proc{std::move(console), *pid};
}

Result<std::size_t> ConsoleOutput::Read(std::span<char> buffer) {
  Console& c = *console_;
  if (!c.terminal) return 0;
  for (;;) {
    if (c.ended && c.drainBudget == 0) return 0;
    const std::size_t want = c.ended ? std::min(buffer.size(), c.drainBudget) : buffer.size();
    const ssize_t n = ::read(c.terminal.get(), buffer.data(), want);
    if (n > 0) {
      if (c.ended) c.drainBudget -= static_cast<std::size_t>(n);
      return static_cast<std::size_t>(n);
    }
    if (n == 0 || errno == EIO) return 0;  // every holder of the terminal has closed it
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return systemError("reading the console", errno);
    // Everything the process wrote was in the terminal before its end was seen, so a read
    // after that which finds nothing is the end.
    if (c.ended) return 0;
    pollfd wait[] = {{c.terminal.get(), POLLIN, 0}, {c.exited.get(), POLLIN, 0}};
    if (::poll(wait, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return systemError("waiting for the console", errno);
    }
    if (wait[1].revents != 0) {
      c.ended = true;
      c.drainBudget = drainAfterEnd;
    }
  }
}

Result<std::size_t> ConsoleInput::Write(std::string_view bytes) {
  Console& c = *console_;
  if (!c.terminal) return fail("writing to the console: it is closed");
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(c.terminal.get(), bytes.data() + sent, bytes.size() - sent);
    if (n >= 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return systemError("writing to the console", errno);
    pollfd wait{c.terminal.get(), POLLOUT, 0};
    if (::poll(&wait, 1, -1) < 0 && errno != EINTR) {
      return systemError("writing to the console", errno);
    }
  }
  return sent;
}

std::int64_t Proc::Wait() {
  Console& c = *console_;
  if (!c.code) {
    c.code = c.exitCode.get();
    c.terminal.reset();
    c.exited.reset();
    c.letGo();
  }
  return *c.code;
}

}  // namespace recomp::term
