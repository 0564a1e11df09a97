#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "sys/os/fd_posix.h"
#include "term/kill.h"
#include "term/runner.h"
#include "term/runner_support.h"

namespace recomp::term {

using sys::Fd;
namespace {

using test::readToEnd;
using ::testing::HasSubstr;

Proc startShell(const std::string& script, std::string_view dir = ".") {
  const std::vector<std::string> args{"-c", script};
  auto proc = Start(dir, "sh", args);
  EXPECT_TRUE(proc) << proc.error().message();
  return std::move(*proc);
}

// Reads until `count` lines beginning with `prefix` have arrived; returns their numbers.
std::vector<pid_t> readNumbers(Proc& proc, std::string_view prefix, std::size_t count) {
  std::string text;
  std::vector<pid_t> numbers;
  std::array<char, 4096> buffer;
  while (numbers.size() < count) {
    auto n = proc.Read(buffer);
    if (!n || *n == 0) {
      ADD_FAILURE() << "output ended early: " << text;
      break;
    }
    text.append(buffer.data(), *n);
    for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
      const std::string line = text.substr(0, end);
      if (line.starts_with(prefix)) numbers.push_back(std::stoi(line.substr(prefix.size())));
    }
  }
  return numbers;
}

// Process group and session of a live process, from /proc.
std::pair<pid_t, pid_t> groupAndSession(pid_t pid) {
  std::istringstream stat{test::readAll("/proc/" + std::to_string(pid) + "/stat")};
  std::string rest{std::istreambuf_iterator<char>(stat), {}};
  std::istringstream fields{rest.substr(rest.rfind(')') + 1)};
  std::string state;
  pid_t parent = 0, group = 0, session = 0;
  fields >> state >> parent >> group >> session;
  return {group, session};
}

// A handle on a live process that stays valid after it ends (glibc 2.36 declares pidfd_open
// without C linkage, so the system call is made directly).
Fd watch(pid_t pid) {
  return Fd{static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};
}

// Whether `process` ends: its pidfd becomes readable when it exits. The deadline only turns a
// survivor into a failure instead of a hang.
bool ends(const Fd& process) {
  pollfd p{process.get(), POLLIN, 0};
  return ::poll(&p, 1, 30'000) == 1;
}

std::set<std::string> openFiles() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    names.insert(e.path().filename().string());
  }
  return names;
}

std::set<pid_t> children() {
  std::set<pid_t> found;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = test::readAll(e.path().string() + "/stat");
    std::istringstream fields{stat.substr(stat.rfind(')') + 1)};
    std::string state;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == ::getpid()) found.insert(std::stoi(name));
  }
  return found;
}

TEST(Runner, OutputArrivesWholeAndInOrder) {
  Proc proc = startShell("i=0; while [ $i -lt 3000 ]; do echo \"line $i\"; i=$((i+1)); done");
  std::string want;
  for (int i = 0; i < 3000; ++i)
    want += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(readToEnd(proc), want);
  EXPECT_EQ(proc.Wait(), 0);
}

TEST(Runner, WaitReportsTheExitCode) {
  struct Case {
    const char* script;
    std::int64_t code;
  } const cases[] = {
      {"exit 0", 0},
      {"exit 7", 7},
      {"exit 255", 255},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
  };
  for (const auto& c : cases) {
    Proc proc = startShell(c.script);
    readToEnd(proc);
    EXPECT_EQ(proc.Wait(), c.code) << c.script;
  }
}

// Until Wait the ended process keeps its id, so a Kill that read it cannot reach another one.
TEST(Runner, AnEndedProcessKeepsItsIdUntilWait) {
  Proc proc = startShell("exit 3");
  readToEnd(proc);
  // Bounded: the process (the keeper of the command's session) ends just after its command.
  const std::string stat = "/proc/" + std::to_string(proc.Pid) + "/stat";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string state;
  while (std::chrono::steady_clock::now() < deadline) {
    state = test::readAll(stat);
    if (state.empty() || state.find(") Z ") != std::string::npos) break;
    std::this_thread::yield();
  }
  EXPECT_NE(state.find(") Z "), std::string::npos) << "ended and not reaped: " << state;
  Kill(proc.Pid);  // finds nothing alive to end
  EXPECT_EQ(proc.Wait(), 3);
}

TEST(Runner, RunsInItsFolderOnItsOwnTerminalWithOurEnvironment) {
  test::TempDir dir;
  test::EnvOverride variable{"RECOMP_TERM_TEST", "inherited"};
  Proc proc =
      startShell("pwd; stty size; exec 3</dev/tty && echo controlling; echo \"$RECOMP_TERM_TEST\"",
                 dir.path());
  const std::string want = std::filesystem::canonical(dir.path()).string() +
                           "\r\n50 250\r\ncontrolling\r\ninherited\r\n";
  EXPECT_EQ(readToEnd(proc), want);
  EXPECT_EQ(proc.Wait(), 0);
}

// Started from a terminal emulator or from the desktop, the command sees the same terminal.
TEST(Runner, TheTerminalTypeIsAlwaysTheSame) {
  for (const char* ours : std::initializer_list<const char*>{"xterm-256color", "", nullptr}) {
    SCOPED_TRACE(ours ? ours : "(unset)");
    test::EnvOverride term{"TERM", ours ? std::optional<std::string>{ours} : std::nullopt};
    Proc proc = startShell("echo \"[$TERM]\"; env | grep -c '^TERM='");
    EXPECT_EQ(readToEnd(proc), "[dumb]\r\n1\r\n");
    EXPECT_EQ(proc.Wait(), 0);
  }
}

TEST(Runner, WriterReachesTheCommand) {
  Proc proc = startShell("read line; echo \"got $line\"");
  auto sent = proc.Write("abc\n");
  ASSERT_TRUE(sent) << sent.error().message();
  EXPECT_EQ(*sent, 4u);
  EXPECT_THAT(readToEnd(proc), HasSubstr("got abc\r\n"));
  EXPECT_EQ(proc.Wait(), 0);
}

TEST(Runner, FailureLeavesNothingBehind) {
  const auto filesBefore = openFiles();
  const auto childrenBefore = children();
  const std::vector<std::string> none;

  auto missing = Start(".", "recomp-no-such-program", none);
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().message(), HasSubstr("recomp-no-such-program"));

  auto badFolder = Start("/nonexistent/folder", "sh", none);
  ASSERT_FALSE(badFolder);
  EXPECT_THAT(badFolder.error().message(), HasSubstr("/nonexistent/folder"));

  EXPECT_EQ(openFiles(), filesBefore);
  for (pid_t child : children())
    EXPECT_TRUE(childrenBefore.contains(child)) << child;
}

TEST(Runner, KillEndsTheWholeTree) {
  // The shell puts each background job into a process group of its own (set -m); the perl
  // child goes further and starts a session of its own. The last one is a daemon: a session of
  // its own whose parent has exited (the shell waits for that parent before it names the pid).
  Proc proc = startShell(
      "set -m\n"
      "sleep 1000 & echo \"tree $!\"\n"
      "sh -c 'sleep 1000 & echo \"tree $!\"; wait' & echo \"tree $!\"\n"
      "perl -MPOSIX -e '$| = 1; if (!fork) { POSIX::setsid(); print \"tree $$\\n\"; sleep 1000 }"
      " sleep 1000' & echo \"tree $!\"\n"
      "daemon=$(perl -MPOSIX -e '$| = 1; if (my $p = fork) { print $p; exit }"
      " POSIX::setsid(); open STDOUT, \">/dev/null\"; sleep 1000')\n"
      "echo \"tree $daemon\"\n"
      "wait\n");
  std::vector<pid_t> tree = readNumbers(proc, "tree ", 6);
  ASSERT_EQ(tree.size(), 6u);
  tree.push_back(static_cast<pid_t>(proc.Pid));

  std::vector<Fd> processes;
  std::set<pid_t> groups, sessions;
  for (pid_t p : tree) {
    processes.push_back(watch(p));
    ASSERT_TRUE(processes.back()) << "process " << p << " is gone before Kill";
    const auto [group, session] = groupAndSession(p);
    groups.insert(group);
    sessions.insert(session);
  }
  EXPECT_GE(groups.size(), 3u) << "the tree was meant to span process groups";
  EXPECT_EQ(sessions.size(), 3u) << "two processes were meant to leave the session";

  Kill(proc.Pid);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    EXPECT_TRUE(ends(processes[i])) << "process " << tree[i] << " survived";
  }
  readToEnd(proc);
  EXPECT_EQ(proc.Wait(), 128 + SIGKILL);
}

TEST(Runner, KillOfAnEndedProcessChangesNothing) {
  Proc proc = startShell("exit 3");
  readToEnd(proc);
  EXPECT_EQ(proc.Wait(), 3);
  Kill(proc.Pid);
  Kill(::getpid());  // not a session of a command: we must survive it
  Kill(0);
  Kill(-1);
  SUCCEED();
}

TEST(Runner, ReadingEndsWhenABackgroundProcessKeepsTheTerminal) {
  Proc proc = startShell("sleep 1000 & echo \"sleeper $!\"; echo last");
  const std::string output = readToEnd(proc);
  EXPECT_EQ(proc.Wait(), 0);
  ASSERT_TRUE(output.starts_with("sleeper ")) << output;
  EXPECT_TRUE(output.ends_with("\r\nlast\r\n")) << output;
  Fd sleeping = watch(std::stoi(output.substr(8)));
  ASSERT_TRUE(sleeping);

  Kill(proc.Pid);  // the session outlives its leader
  EXPECT_TRUE(ends(sleeping));
}

TEST(Runner, EveryByteOfALargeOutputIsRead) {
  constexpr std::size_t outputSize = 50 << 20;
  Proc proc = startShell("head -c " + std::to_string(outputSize) + " /dev/zero | tr '\\0' x");
  std::size_t total = 0;
  bool onlyX = true;
  std::array<char, 4096> buffer;
  for (;;) {
    auto n = proc.Read(buffer);
    ASSERT_TRUE(n) << n.error().message();
    if (*n == 0) break;
    total += *n;
    for (std::size_t i = 0; i < *n; ++i)
      onlyX = onlyX && buffer[i] == 'x';
  }
  EXPECT_EQ(total, outputSize);
  EXPECT_TRUE(onlyX);
  EXPECT_EQ(proc.Wait(), 0);
}

}  // namespace
}  // namespace recomp::term
