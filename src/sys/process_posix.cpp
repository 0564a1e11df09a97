// Children started with posix_spawn: default signal handling, no descriptor of ours beyond
// the standard three, and a waiter that reaps every child so none is left a zombie.
#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "sys/crash_stack.h"
#include "sys/os/child_start_posix.h"
#include "sys/os/exit_code_posix.h"
#include "sys/os/fd_posix.h"
#include "sys/os/spawn_posix.h"
#include "sys/os/system_error_posix.h"
#include "sys/process.h"
#include "sys/search_path.h"

namespace recomp::sys {
namespace {

Result<std::int64_t> reap(pid_t pid) {
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, 0) == pid) return exitCodeOf(status);
    if (errno != EINTR) return systemError("waiting for the process", errno);
  }
}

}  // namespace

struct Process::State {
  pid_t pid = -1;  // -1 once waited for or handed to a waiter
  Fd output;       // our end of the captured standard output
};

Process::Process(std::unique_ptr<State> state) : state_(std::move(state)) {}
Process::Process(Process&& other) noexcept = default;

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    detach();
    state_ = std::move(other.state_);
  }
  return *this;
}

Process::~Process() {
  detach();
}

std::int64_t Process::pid() const {
  return state_ ? state_->pid : -1;
}

Result<Process> Process::start(std::string_view program, std::span<const std::string> args,
                               const ProcessOptions& options) {
  auto found = findExecutable(program);
  if (!found) return std::unexpected(found.error());
  std::string path = std::move(*found);
  if (!options.dir.empty()) {
    // The child starts in another folder: a path relative to ours must not be read from there.
    auto absolute = absoluteFromHere(std::move(path));
    if (!absolute) return std::unexpected(absolute.error());
    path = std::move(*absolute);
  }

  auto state = std::make_unique<State>();
  Fd outputWrite;
  if (options.captureOutput) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return systemError("making a pipe", errno);
    state->output.reset(ends[0]);
    outputWrite.reset(ends[1]);
  }

  SpawnActions actions;
  SpawnAttributes attributes;
  int error = 0;
  if (outputWrite) error = ::posix_spawn_file_actions_adddup2(actions.get(), outputWrite.get(), 1);
  if (!error) error = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  if (!error && !options.dir.empty()) {
    error = ::posix_spawn_file_actions_addchdir_np(actions.get(), options.dir.c_str());
  }
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  if (!error) {
    error = ::posix_spawnattr_setflags(attributes.get(),
                                       POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  if (!error) error = ::posix_spawnattr_setsigmask(attributes.get(), &none);
  if (!error) error = ::posix_spawnattr_setsigdefault(attributes.get(), &all);
  if (error) return systemError("preparing the command", error);

  std::vector<char*> argv = argumentArray(path, args);
  std::optional<ChildEnvironment> environment;
  if (!options.env.empty()) environment.emplace(options.env);
  char** env = environment ? environment->get() : environ;

  pid_t pid = 0;
  error = ::posix_spawn(&pid, path.c_str(), actions.get(), attributes.get(), argv.data(), env);
  if (error) {
    if (options.dir.empty()) return systemError(path, error);
    return systemError(fmt::format("{} in {}", path, options.dir), error);
  }
  state->pid = pid;
  return Process{std::move(state)};
}

Result<ProcessExit> Process::wait() {
  if (!state_ || state_->pid < 0) return fail("waiting for the process: it was not started");
  ProcessExit done;
  std::optional<Error> readError;
  if (state_->output) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(state_->output.get(), buffer, sizeof buffer);
      if (n > 0) {
        done.output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        readError = Error{fmt::format("reading the output: {}", std::strerror(errno))};
        break;
      }
    }
    state_->output.reset();
  }
  auto code = reap(std::exchange(state_->pid, -1));
  if (!code) return std::unexpected(code.error());
  if (readError) return std::unexpected(*readError);
  done.code = *code;
  return done;
}

void Process::detach() {
  if (!state_) return;
  // A child still writing to a closed pipe ends on its own instead of blocking.
  state_->output.reset();
  const pid_t pid = std::exchange(state_->pid, -1);
  if (pid < 0) return;
  try {
    std::thread{[pid] {
      const CrashStack crashStack;
      (void)reap(pid);
    }}.detach();
  } catch (const std::system_error&) {
    (void)reap(pid);  // no thread to be had: waiting here is better than a zombie
  }
}

}  // namespace recomp::sys
