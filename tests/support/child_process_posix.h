// A program started as a child process with exactly the given arguments and environment, for
// the tests that run whole programs. Its standard output and error go to /dev/null, or its
// standard error is captured: a child left behind by a test process that died (a sanitizer
// report ends it at once) then holds none of the test runner's pipes, which would keep the
// runner waiting. A child the test did not wait for is killed and reaped.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace recomp::test {

struct ChildOptions {
  int keepFd = -1;          // a descriptor the child keeps under the same number
  bool captureErr = false;  // standard error comes back through readErr
};

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;
  using Options = ChildOptions;

  // `exe` is looked up in this process's PATH when it holds no slash.
  ChildProcess(const std::string& exe, std::vector<std::string> args, std::vector<std::string> env,
               Options options = {}) {
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    int errPipe[2] = {-1, -1};
    if (options.captureErr && ::pipe2(errPipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devNull, 1);
    posix_spawn_file_actions_adddup2(&actions, options.captureErr ? errPipe[1] : devNull, 2);
    if (options.keepFd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, options.keepFd, options.keepFd);
    }
    if (posix_spawnp(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(devNull);
    if (options.captureErr) {
      ::close(errPipe[1]);
      errFd_ = errPipe[0];
    }
    if (pid_ > 0) pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (pidFd_ >= 0) ::close(pidFd_);
    if (errFd_ >= 0) ::close(errFd_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0 && pidFd_ >= 0; }
  int pidFd() const { return pidFd_; }
  void terminate() const { ::kill(pid_, SIGTERM); }

  // What the child wrote to its standard error until it closed it (with captureErr).
  std::string readErr() {
    std::string err;
    char buf[4096];
    for (ssize_t n; errFd_ >= 0 && (n = ::read(errFd_, buf, sizeof buf)) > 0;)
      err.append(buf, static_cast<std::size_t>(n));
    return err;
  }

  // The exit status (128 + signal for a signal), or nothing when it is still running then.
  std::optional<int> waitUntil(Clock::time_point until) {
    if (status_ || !started()) return status_;
    pollfd p{pidFd_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) != 1) {
      return std::nullopt;
    }
    return reap();
  }
  // The exit status, once the child has ended, however long that takes.
  std::optional<int> wait() {
    if (status_ || !started()) return status_;
    return reap();
  }

 private:
  std::optional<int> reap() {
    int raw = 0;
    if (::waitpid(pid_, &raw, 0) != pid_) return std::nullopt;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
  }

  pid_t pid_ = -1;
  int pidFd_ = -1;
  int errFd_ = -1;
  std::optional<int> status_;
};

}  // namespace recomp::test
