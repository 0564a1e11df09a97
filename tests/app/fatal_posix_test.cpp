// The panic guard and the fatal stop, in a child process each (death tests), and the crashes
// that must end with the report although they leave the allocator unusable.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <stdexcept>
#include <thread>

#include "app/fatal.h"
#include "app/tasks.h"
#include "support/dialog_stand_ins_posix.h"
#include "support/temp_dir.h"

namespace recomp::app {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool underSanitizer = true;  // the sanitizer's allocator stands in for the C library's
#else
constexpr bool underSanitizer = false;
#endif

// How a child that was meant to crash ended.
struct Ending {
  bool hung = false;  // still running at the time limit, then killed
  int status = -1;    // exit status, or 128 + the signal that ended it
  std::string err;    // its standard error
};

// Runs `crash` in a child process with standard error captured. A child that has not ended
// after a generous limit counts as hung (a report that waits for a lock never ends); the limit
// only stops the test from waiting forever, it measures nothing.
Ending runChild(const std::function<void()>& crash) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], STDERR_FILENO);
    crash();
    ::_exit(99);  // it did not crash
  }
  ::close(ends[1]);
  Ending ending;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{ends[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
      ending.hung = true;
      ::kill(pid, SIGKILL);
      break;
    }
    char buf[4096];
    const ssize_t n = ::read(ends[0], buf, sizeof buf);
    if (n <= 0) break;
    ending.err.append(buf, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ending;
}

class Guard : public ::testing::Test {
 protected:
  // The child is forked from this process ("fast" style), so it writes under this fixture's
  // folder; a re-executed child would make a folder of its own.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

  test::TempDir tmp;
  test::EnvOverride config{"XDG_CONFIG_HOME", tmp.mkdir("config")};
  test::EnvOverride display{"DISPLAY", std::nullopt};
  test::EnvOverride wayland{"WAYLAND_DISPLAY", std::nullopt};
  // Without a display no path of the stop may try a box: installed dialog programs would fail
  // and print their toolkit's warnings.
  test::DialogStandIns standIns{tmp};
  test::EnvOverride path{"PATH", standIns.pathBefore("/usr/bin:/bin")};

  std::string logFile() const { return tmp.path("config/forgeway/launcher.log"); }
  std::string logText() const { return test::readAll(logFile()); }
};

const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) )";

std::string quoted(std::string_view text) {
  return std::regex_replace(std::string{text}, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

TEST_F(Guard, FatalLogsPrintsAndExitsWithOne) {
  EXPECT_EXIT(fatal(Error{"it broke"}), ::testing::ExitedWithCode(1), "^it broke\n$");
  EXPECT_TRUE(std::regex_match(logText(), std::regex(stamp + "stopped: it broke\n"))) << logText();
  EXPECT_EQ(standIns.started(), "");
}

TEST_F(Guard, AnUncaughtExceptionIsLoggedWithItsStackThenStops) {
  EXPECT_EXIT(
      {
        installGuard();
        std::thread([] { throw std::out_of_range("index 7 out of range"); }).join();
      },
      ::testing::ExitedWithCode(1), "^index 7 out of range\n$");
  const std::string log = logText();
  // The panic entry spans several lines (the trace); the stop entry follows it.
  EXPECT_TRUE(std::regex_search(log, std::regex("^" + stamp + "panic: index 7 out of range\n  ")))
      << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("\n" + stamp + "stopped: index 7 out of range\n$")))
      << log;
  EXPECT_EQ(standIns.started(), "");
}

TEST_F(Guard, AFatalSignalIsAPanic) {
  EXPECT_EXIT(
      {
        installGuard();
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(1), "signal SIGSEGV: segmentation violation");
  EXPECT_NE(logText().find("panic: signal SIGSEGV: segmentation violation\n"), std::string::npos);
  EXPECT_NE(logText().find("stopped: signal SIGSEGV: segmentation violation\n"), std::string::npos);
  EXPECT_EQ(standIns.started(), "");
}

// Recurses until the thread's stack runs out; every frame keeps a little of it.
int deeper(volatile char* above, int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return above[0];
  return deeper(frame, depth + 1) + frame[0] + above[0];
}

// Called through these the compiler cannot drop or reorder the allocations the tests corrupt.
void* (*volatile allocate)(std::size_t) = std::malloc;
void (*volatile release)(void*) = std::free;

// Frees a chunk twice in a process that has run a second thread, so that the allocator locks
// its arena: it finds the corruption with the lock held and aborts.
void freeTwice() {
  std::thread([] {}).join();
  void* chunk = allocate(4000);
  [[maybe_unused]] void* next = allocate(4000);
  release(chunk);
  release(chunk);
}

// Corrupts the link of a freed chunk so that the allocator itself reads address 0x10. The C
// library keeps these links mixed with the bits of the link's own address above the page.
void followABrokenFreeList() {
  void* first = allocate(40);
  void* second = allocate(40);
  release(first);
  release(second);  // heads the list, its link leads to `first`
  const std::uintptr_t link = (reinterpret_cast<std::uintptr_t>(second) >> 12) ^ 0x10;
  std::memcpy(second, &link, sizeof link);
  allocate(40);
  allocate(40);
}

// Leaves a thread inside the allocator with the main arena locked: malloc_stats prints with
// each arena locked, here to a stream whose writer never returns.
void holdTheAllocatorsLock() {
  static int ready[2];
  if (::pipe(ready) != 0) return;
  std::thread([] {
    cookie_io_functions_t io{};
    io.write = [](void*, const char*, std::size_t) -> ssize_t {
      const char held = 1;
      (void)::write(ready[1], &held, 1);
      for (;;)
        ::pause();
    };
    FILE* stuck = ::fopencookie(nullptr, "w", io);
    std::setvbuf(stuck, nullptr, _IONBF, 0);
    stderr = stuck;
    ::malloc_stats();
  }).detach();
  char held = 0;
  (void)::read(ready[0], &held, 1);
}

// A write to the first page, which is never mapped (and not null, which the undefined-behaviour
// checker would stop first).
void writeToNowhere() {
  volatile std::uintptr_t nowhere = 16;
  *reinterpret_cast<volatile int*>(nowhere) = 1;  // NOLINT(performance-no-int-to-ptr)
}

struct CrashCase {
  const char* name;
  std::function<void()> crash;
  std::string_view value;
  std::string_view innermost;  // the module of the trace's first frame
  bool needsTheCLibrarysAllocator = false;
};

TEST_F(Guard, EveryCrashEndsWithBothEntriesAndStatusOne) {
  const std::vector<CrashCase> cases{
      {"a raised SIGSEGV", [] { std::raise(SIGSEGV); }, "signal SIGSEGV: segmentation violation",
       "libc.so.6"},
      {"abort", [] { std::abort(); }, "signal SIGABRT: aborted", "libc.so.6"},
      {"a write to an unmapped address", writeToNowhere, "signal SIGSEGV: segmentation violation",
       "app_tests"},
      {"a double free found with the arena locked", freeTwice, "signal SIGABRT: aborted",
       "libc.so.6", true},
      {"a fault inside malloc", followABrokenFreeList, "signal SIGSEGV: segmentation violation",
       "libc.so.6", true},
      {"a fault while another thread holds the allocator's lock",
       [] {
         holdTheAllocatorsLock();
         writeToNowhere();
       },
       "signal SIGSEGV: segmentation violation", "app_tests", true},
      {"a stack overflow on a task thread",
       [] {
         Tasks tasks;
         tasks.start([] { deeper(nullptr, 0); });
         tasks.wait();
       },
       "signal SIGSEGV: segmentation violation", "app_tests"},
  };
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsTheCLibrarysAllocator && underSanitizer) continue;
    std::filesystem::remove(logFile());
    const Ending ending = runChild([&] {
      installGuard();
      c.crash();
    });
    ASSERT_FALSE(ending.hung) << ending.err;
    EXPECT_EQ(ending.status, 1) << ending.err;
    // The C library may have said something of its own before.
    EXPECT_TRUE(ending.err.ends_with(std::string{c.value} + "\n")) << ending.err;
    const std::string log = logText();
    const std::string value = quoted(c.value);
    EXPECT_TRUE(std::regex_match(
        log,
        std::regex(fmt::format("{0}panic: {1}\n(  [^\n]+\n)+{0}stopped: {1}\n", stamp, value))))
        << log;
    EXPECT_NE(log.find(fmt::format("panic: {}\n  {}+0x", c.value, c.innermost)), std::string::npos)
        << "the trace begins where the crash was, not in the handler\n"
        << log;
  }
}

// A program that stands in for the dialog: it records its arguments, one per line.
TEST_F(Guard, TheMessageBoxIsAProgramOfItsOwnThatTheEndWaitsFor) {
  const std::string seen = tmp.path("dialog-arguments");
  const std::string bin = tmp.mkdir("bin");
  const std::string dialog = tmp.write(
      "bin/zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + seen + "\n");
  std::filesystem::permissions(dialog, std::filesystem::perms::owner_all);
  test::EnvOverride path{"PATH", bin};
  test::EnvOverride x{"DISPLAY", ":7"};

  const Ending ending = runChild([] {
    installGuard();
    std::raise(SIGBUS);
  });
  ASSERT_FALSE(ending.hung);
  EXPECT_EQ(ending.status, 1);
  EXPECT_EQ(test::readAll(seen),
            "--error\n--no-markup\n--title=recomp installer\n--text\n"
            "The installer stopped: signal SIGBUS: bus error\n\nDetails: " +
                logFile() + "\n");
}

}  // namespace
}  // namespace recomp::app
