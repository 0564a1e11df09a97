// The runner's cost: a command that prints 200 MB read through the pseudo terminal in blocks of
// 4096 bytes (as the build reads), against the same command writing into a plain pipe, and
// against a bare pseudo terminal read the same way and nothing else (the kernel's limit).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "term/kill.h"
#include "term/runner.h"

namespace {

constexpr std::size_t outputBytes = 200 << 20;

const std::string& zeros() {
  static const std::string c = "head -c " + std::to_string(outputBytes) + " /dev/zero";
  return c;
}
// Lines, which the terminal turns into CR LF on the way.
const std::string& lines() {
  static const std::string c =
      "yes '[ 42%] Building CXX object src/engine/render.cpp.o' | head -c " +
      std::to_string(outputBytes);
  return c;
}

std::size_t throughTerminal(const std::string& command) {
  const std::vector<std::string> args{"-c", command};
  auto proc = recomp::term::Start(".", "sh", args);
  // The 0 returned here makes run() report missing output instead of a speed.
  if (!proc) return 0;
  std::array<char, 4096> buffer;
  std::size_t total = 0;
  // Drained before Wait, since a child whose output nobody reads would block once the terminal's
  // buffer is full.
  while (auto n = proc->Read(buffer)) {
    if (*n == 0) break;
    total += *n;
  }
  proc->Wait();
  return total;
}

std::size_t throughPipe(const std::string& command) {
  int ends[2];
  // Close-on-exec keeps the original pipe ends out of the child; the dup2 below gives it the write
  // end as its standard output, which stays open.
  if (::pipe2(ends, O_CLOEXEC) != 0) return 0;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  std::string sh = "/bin/sh", c = "-c", cmd = command;
  char* argv[] = {sh.data(), c.data(), cmd.data(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  std::size_t total = 0;
  std::array<char, 4096> buffer;
  // The end of the pipe shows up because our copy of the write end was closed above; with it open,
  // read would wait forever. After a failed spawn nothing is read.
  for (ssize_t n; !error && (n = ::read(ends[0], buffer.data(), buffer.size())) > 0;)
    total += n;
  ::close(ends[0]);
  if (!error) ::waitpid(pid, nullptr, 0);
  return total;
}

// The command's output on a pseudo terminal of its own with the system's default settings,
// read in blocking reads of 4096 bytes until its last writer closes it (the read then fails
// with EIO).
std::size_t throughBareTerminal(const std::string& command) {
  const int leader = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (leader < 0) return 0;
  char name[128];
  int follower = -1;
  if (::grantpt(leader) == 0 && ::unlockpt(leader) == 0 &&
      ::ptsname_r(leader, name, sizeof name) == 0) {
    follower = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  std::size_t total = 0;
  if (follower >= 0) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, follower, 1);
    std::string sh = "/bin/sh", c = "-c", cmd = command;
    char* argv[] = {sh.data(), c.data(), cmd.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(follower);
    std::array<char, 4096> buffer;
    for (ssize_t n; !error && (n = ::read(leader, buffer.data(), buffer.size())) > 0;)
      total += n;
    if (!error) ::waitpid(pid, nullptr, 0);
  }
  ::close(leader);
  return total;
}

template <std::size_t (*Run)(const std::string&), const std::string& (*Command)()>
void run(benchmark::State& state) {
  std::size_t total = 0;
  for (auto _ : state)
    total += Run(Command());
  if (total < state.iterations() * outputBytes) state.SkipWithError("output went missing");
  state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

// What Kill costs when there is nothing left to end: one look at the process table.
void killEnded(benchmark::State& state) {
  const std::vector<std::string> args{"-c", "exit 0"};
  auto proc = recomp::term::Start(".", "sh", args);
  if (!proc) return state.SkipWithError("could not start sh");
  std::array<char, 256> buffer;
  // Reading to the end and waiting make sure the shell is gone before the timed loop.
  while (auto n = proc->Read(buffer)) {
    if (*n == 0) break;
  }
  proc->Wait();
  for (auto _ : state)
    recomp::term::Kill(proc->Pid);
}
BENCHMARK(killEnded)->Name("Kill/ended")->Unit(benchmark::kMicrosecond);

// Real time, as much of the work happens in the child and in waiting for it.
BENCHMARK(run<throughTerminal, zeros>)
    ->Name("Runner/200MB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(run<throughPipe, zeros>)
    ->Name("Runner/200MB/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(run<throughTerminal, lines>)
    ->Name("Runner/200MB-lines")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(run<throughPipe, lines>)
    ->Name("Runner/200MB-lines/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

BENCHMARK(run<throughTerminal, zeros>)
    ->Name("Runner vs bare terminal/200MB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(run<throughBareTerminal, zeros>)
    ->Name("Runner vs bare terminal/200MB/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(run<throughTerminal, lines>)
    ->Name("Runner vs bare terminal/200MB-lines")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(run<throughBareTerminal, lines>)
    ->Name("Runner vs bare terminal/200MB-lines/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
