// The keeper is forked from a program that runs other threads, so between fork and exit it calls
// only functions that are safe there: system calls on memory prepared before the fork.
#include "term/keeper_posix.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "sys/fd_posix.h"
#include "term/proc.h"

namespace recomp::term {

using sys::Fd;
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
  const char* folder;  // null: stay where we are
  const char* terminal;
  int report;  // write end of the start pipe, closed on exec
};

[[noreturn]] void failStart(int report, Stage stage) {
  const StartFailure failure{stage, errno};
  [[maybe_unused]] const ssize_t n = ::write(report, &failure, sizeof failure);
  ::_exit(127);
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

// The keeper: a session of its own with the terminal as its controlling terminal (the first
// terminal a session leader opens becomes it), none of our descriptors, default signals; then
// the command as its child, in its session and process group.
[[noreturn]] void keep(const Launch& launch) {
  int report = launch.report;
  if (report < 3) report = ::fcntl(report, F_DUPFD_CLOEXEC, 3);
  if (report < 0) ::_exit(127);

  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s)
    ::sigaction(s, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || ::setsid() < 0) failStart(report, Stage::keeper);
  const int terminal = ::open(launch.terminal, O_RDWR);
  if (terminal < 0) failStart(report, Stage::keeper);
  for (int stream = 0; stream < 3; ++stream) {
    if (::dup2(terminal, stream) < 0) failStart(report, Stage::keeper);
  }
  if (report > 3) ::close_range(3, static_cast<unsigned>(report) - 1, 0);
  ::close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
  if (launch.folder && ::chdir(launch.folder) != 0) failStart(report, Stage::folder);

  const pid_t command = ::fork();
  if (command < 0) failStart(report, Stage::keeper);
  if (command == 0) {
    ::execve(launch.path, launch.argv, environ);
    failStart(report, Stage::command);
  }
  // From here only the command's tree holds the terminal: reading ends when it lets go.
  ::close(report);
  ::close_range(0, 2, 0);
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, 0);
    if (ended == command) ::_exit(exitCodeOf(status));
    if (ended < 0 && errno != EINTR) ::_exit(127);
  }
}

std::unexpected<Error> failure(std::string_view what, int error) {
  return fail(fmt::format("{}: {}", what, std::strerror(error)));
}

}  // namespace

Result<pid_t> startKept(const std::string& path, std::span<const std::string> args,
                        std::string_view dir, const std::string& terminal) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string folder{dir};

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return failure("making a pipe", errno);
  Fd reportRead{ends[0]};
  Fd reportWrite{ends[1]};
  const Launch launch{path.c_str(), argv.data(), folder.empty() ? nullptr : folder.c_str(),
                      terminal.c_str(), reportWrite.get()};

  const pid_t keeper = ::fork();
  if (keeper < 0) return failure("starting the command", errno);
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
    while (::waitpid(keeper, nullptr, 0) < 0 && errno == EINTR) {
    }
    return failure("starting the command", error);
  }

  // The keeper exits at once after a failure it reports, or after reaping the command.
  while (::waitpid(keeper, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (n != static_cast<ssize_t>(sizeof started)) return failure("starting the command", EIO);
  switch (started.stage) {
    case Stage::folder:
      return failure(folder, started.error);
    case Stage::command:
      return failure(path, started.error);
    case Stage::keeper:
      break;
  }
  return failure("starting the command", started.error);
}

}  // namespace recomp::term
