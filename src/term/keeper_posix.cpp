// The keeper is forked from a program that runs other threads, so from the fork on, the keeper
// and the command (until it is executed) make nothing but direct system calls on memory prepared
// before the fork: no C library function that could wait for a lock held by another thread at
// the moment of the fork, and no sanitizer hook either (those are not fork-safe).
#include "term/keeper_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "sys/os/child_start_posix.h"
#include "sys/os/direct_call_posix.h"
#include "sys/os/exit_code_posix.h"
#include "sys/os/fd_posix.h"
#include "sys/os/system_error_posix.h"
#include "term/kill.h"
#include "term/runner.h"

namespace recomp::term {

using sys::directCall;
using sys::exitNow;
using sys::Fd;
using sys::forkRaw;
using sys::systemError;
namespace {

// What the keeper or the command reports through the start pipe when starting fails.
enum class Stage : int { keeper, folder, command };
struct StartFailure {
  Stage stage;
  int error;
};

// Everything the keeper and the command need, made before the fork.
struct Launch {
  const char* path;
  char* const* argv;
  char* const* environment;
  const char* folder;  // null: stay where we are
  const char* terminal;
  int report;          // write end of the start pipe, closed on exec
  unsigned highestFd;  // for kernels without close_range
};

// The kernel's own signal-action record, which is not the C library's.
struct KernelSignalAction {
  std::uintptr_t handler;
  unsigned long flags;
  std::uintptr_t restorer;
  std::uint64_t mask;
};

[[noreturn]] void failStart(int report, Stage stage) {
  const StartFailure failure{stage, errno};
  directCall(SYS_write, report, &failure, sizeof failure);
  exitNow(127);
}

void closeRange(unsigned first, unsigned last, unsigned highestFd) {
  if (first > last) return;
  if (directCall(SYS_close_range, first, last, 0) == 0) return;
  for (unsigned fd = first; fd <= std::min(last, highestFd); ++fd)
    directCall(SYS_close, fd);
}

// The keeper: a session of its own with the terminal as its controlling terminal (the first
// terminal a session leader opens becomes it), none of our descriptors, default signals; then
// the command as its child, in its session and process group.
[[noreturn]] void keep(const Launch& launch) {
  long report = launch.report;
  if (report < 3) report = directCall(SYS_fcntl, report, F_DUPFD_CLOEXEC, 3);
  if (report < 0) exitNow(127);
  const int out = static_cast<int>(report);

  const KernelSignalAction byDefault{reinterpret_cast<std::uintptr_t>(SIG_DFL), 0, 0, 0};
  for (int s = 1; s < NSIG; ++s)
    directCall(SYS_rt_sigaction, s, &byDefault, nullptr, sizeof byDefault.mask);
  const std::uint64_t none = 0;
  directCall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);

  if (directCall(SYS_prctl, PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0 ||
      directCall(SYS_setsid) < 0) {
    failStart(out, Stage::keeper);
  }
  const long terminal = directCall(SYS_openat, AT_FDCWD, launch.terminal, O_RDWR);
  if (terminal < 0) failStart(out, Stage::keeper);
  for (long stream = 0; stream < 3; ++stream) {
    if (terminal != stream && directCall(SYS_dup3, terminal, stream, 0) < 0) {
      failStart(out, Stage::keeper);
    }
  }
  closeRange(3, static_cast<unsigned>(out) - 1, launch.highestFd);
  closeRange(static_cast<unsigned>(out) + 1, ~0U, launch.highestFd);
  if (launch.folder && directCall(SYS_chdir, launch.folder) != 0) failStart(out, Stage::folder);

  const pid_t command = forkRaw();
  if (command < 0) failStart(out, Stage::keeper);
  if (command == 0) {
    directCall(SYS_execve, launch.path, launch.argv, launch.environment);
    failStart(out, Stage::command);
  }
  // From here only the command's tree holds the terminal: reading ends when it lets go.
  directCall(SYS_close, out);
  closeRange(0, 2, launch.highestFd);
  for (;;) {
    int status = 0;
    const long ended = directCall(SYS_wait4, -1, &status, 0, nullptr);
    if (ended == command) exitNow(sys::exitCodeOf(status));
    if (ended < 0 && errno != EINTR) exitNow(127);
  }
}

unsigned highestFd() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65535;
  return static_cast<unsigned>(std::min<rlim_t>(limit.rlim_cur, 1U << 20)) - 1;
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Result<pid_t> startKept(const std::string& path, std::span<const std::string> args,
                        std::string_view dir, const std::string& terminal) {
  const std::vector<char*> argv = sys::argumentArray(path, args);
  const std::string folder{dir};
  sys::ChildEnvironment environment{{{"TERM", std::string{terminalType}}}};

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return systemError("making a pipe", errno);
  Fd reportRead{ends[0]};
  Fd reportWrite{ends[1]};
  const Launch launch{path.c_str(),      argv.data(),
                      environment.get(), folder.empty() ? nullptr : folder.c_str(),
                      terminal.c_str(),  reportWrite.get(),
                      highestFd()};

  const pid_t keeper = forkRaw();
  if (keeper < 0) return systemError("starting the command", errno);
  if (keeper == 0) keep(launch);
  reportWrite.reset();

  // End of file: the command has been started (the pipe closed on exec).
  StartFailure started{};
  ssize_t n;
  do {
    n = ::read(reportRead.get(), &started, sizeof started);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return keeper;
  if (n < 0) {
    const int error = errno;
    Kill(keeper);
    reap(keeper);
    return systemError("starting the command", error);
  }

  // The keeper exits at once after a failure it reports, or after reaping the command.
  reap(keeper);
  if (n != static_cast<ssize_t>(sizeof started)) return systemError("starting the command", EIO);
  switch (started.stage) {
    case Stage::folder:
      return systemError(folder, started.error);
    case Stage::command:
      return systemError(path, started.error);
    case Stage::keeper:
      break;
  }
  return systemError("starting the command", started.error);
}

}  // namespace recomp::term
