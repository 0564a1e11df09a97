// The state file when the program dies while saving it: a child process saves the state in a
// loop and is killed with SIGKILL at a random moment, a thousand times over. Whatever moment the
// kill hits, the file must hold one whole state that the child saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "app/app.h"
#include "port/state.h"
#include "support/temp_dir.h"
#include "sys/os/fd_posix.h"

namespace recomp::app {
namespace {

constexpr int trials = 1000;

// The state of save number `n` of trial `trial`. The root's length varies from save to save,
// so that a file cut short or holding the tail of an earlier, longer save does not pass.
port::state stateOf(int trial, int n) {
  return {"/root/trial-" + std::to_string(trial) + "-save-" + std::to_string(n) + "/" +
              std::string(static_cast<std::size_t>(n * 769 % 3001), 'r'),
          "/games/the game \"quoted\" <&>", "0123456789abcdef0123456789abcdef01234567"};
}

// The child: saves again and again and writes one byte to `done` after each save.
[[noreturn]] void saveForever(App& a, int trial, int done) {
  for (int n = 1;; ++n) {
    a.st = stateOf(trial, n);
    a.save();
    const char mark = 's';
    if (::write(done, &mark, 1) != 1) ::_exit(2);
  }
}

// Reads `count` bytes; false when the child's end closed first.
bool awaitSaves(int fd, int count) {
  char buffer[8];
  while (count > 0) {
    const ssize_t n = ::read(fd, buffer, std::min<std::size_t>(sizeof buffer, count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    count -= static_cast<int>(n);
  }
  return true;
}

// Busy until `until`: the kill's moment is spread over the next save without depending on how
// long the scheduler takes to wake a sleeper.
void spinUntil(std::chrono::steady_clock::time_point until) {
  while (std::chrono::steady_clock::now() < until) {
  }
}

// A kill ends the process, not the system, so what was written reaches the file with or
// without the flush to the disk; a file system in memory, where there is one, makes a save
// take microseconds instead of milliseconds.
std::optional<std::string> memoryFolder() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  if (const char* usual = std::getenv("TMPDIR")) return usual;
  return std::nullopt;
}

TEST(StateSaveKilled, TheFileIsAlwaysOneWholeSavedState) {
  const test::EnvOverride inMemory{"TMPDIR", memoryFolder()};
  test::TempDir tmp;
  App a;
  a.stPath = tmp.path("config/forgeway/port.json");
  a.st = stateOf(-1, 0);
  a.save();

  // How long one save takes here, so that the kills fall anywhere within one.
  constexpr int timedSaves = 20;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < timedSaves; ++i)
    a.save();
  const auto oneSave = (std::chrono::steady_clock::now() - t0) / timedSaves;

  std::mt19937 random{std::random_device{}()};
  int corrupt = 0, stale = 0, hitMidSave = 0;
  for (int trial = 0; trial < trials; ++trial) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    sys::Fd fromChild{ends[0]};
    sys::Fd toParent{ends[1]};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(a, trial, toParent.get());
    toParent.reset();

    // One to three saves done, then somewhere within the next two save times.
    const bool saved = awaitSaves(fromChild.get(), 1 + static_cast<int>(random() % 3));
    const auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        oneSave * std::uniform_real_distribution<double>{0.0, 2.0}(random));
    spinUntil(std::chrono::steady_clock::now() + delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(saved) << "the saving child ended by itself, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const std::string bytes = test::readAll(a.stPath);
    port::state got{"?", "?", "?"};
    port::decodeStateOver(got, bytes);
    if (port::encodeState(got) != bytes) {
      ++corrupt;
      ADD_FAILURE() << "trial " << trial << ": the file is no whole state: " << bytes.size()
                    << " bytes: " << bytes.substr(0, 200);
    } else if (!got.Root.starts_with("/root/trial-" + std::to_string(trial) + "-save-")) {
      ++stale;  // a save that finished before the kill is missing
      ADD_FAILURE() << "trial " << trial << ": the file holds " << got.Root.substr(0, 40);
    }
    // A kill between creating the temporary file and renaming it leaves that file behind.
    for (const auto& e : std::filesystem::directory_iterator(tmp.path("config/forgeway"))) {
      if (e.path().filename() != "port.json") {
        ++hitMidSave;
        std::filesystem::remove(e.path());
      }
    }
  }
  EXPECT_EQ(corrupt, 0);
  EXPECT_EQ(stale, 0);
  // The kills are meant to hit saves in progress, not only the gaps between them.
  EXPECT_GT(hitMidSave, 0);
  RecordProperty("trials", trials);
  RecordProperty("corrupt", corrupt);
  RecordProperty("killedMidSave", hitMidSave);
  std::cout << "[ figures  ] " << trials << " kills, " << corrupt << " corrupt, " << hitMidSave
            << " inside a save (one save takes "
            << std::chrono::duration_cast<std::chrono::microseconds>(oneSave).count() << " us)\n";
}

}  // namespace
}  // namespace recomp::app
