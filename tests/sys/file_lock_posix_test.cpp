// The lock between processes: a child that holds it keeps this process out until it dies, and
// a program started while the lock is held does not inherit it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/child_process_posix.h"
#include "support/temp_dir.h"
#include "sys/file_lock.h"
#include "sys/os/fd_posix.h"

namespace recomp::sys {
namespace {

bool heldElsewhere(const std::string& path) {
  auto lock = FileLock::tryTake(path);
  EXPECT_TRUE(lock) << lock.error().message();
  return lock && !*lock;
}

TEST(FileLockProcesses, AKilledOwnerLeavesNothingThatBlocks) {
  test::TempDir tmp;
  const std::string path = tmp.path("port.lock");
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  Fd fromChild{ends[0]};
  Fd toParent{ends[1]};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the lock, says so, and waits to be killed.
    auto lock = FileLock::tryTake(path);
    const char said = lock && *lock ? 'y' : 'n';
    if (::write(toParent.get(), &said, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  toParent.reset();
  char said = 0;
  ASSERT_EQ(::read(fromChild.get(), &said, 1), 1);
  ASSERT_EQ(said, 'y');

  EXPECT_TRUE(heldElsewhere(path));
  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(heldElsewhere(path));
}

TEST(FileLockProcesses, AProgramStartedMeanwhileDoesNotKeepIt) {
  test::TempDir tmp;
  const std::string path = tmp.path("port.lock");
  auto lock = FileLock::tryTake(path);
  ASSERT_TRUE(lock && *lock);
  // A program that lives on until the test ends: it would hold an inherited lock meanwhile.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  Fd keepOpen{ends[1]};
  test::ChildProcess program("/bin/sh", {"-c", "read x <&" + std::to_string(ends[0])}, {},
                             {.keepFd = ends[0]});
  ::close(ends[0]);
  ASSERT_TRUE(program.started());

  lock->reset();
  EXPECT_FALSE(heldElsewhere(path));
  ASSERT_EQ(::write(keepOpen.get(), "\n", 1), 1);
  EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace recomp::sys
