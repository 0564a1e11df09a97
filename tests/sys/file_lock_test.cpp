/*
 * Checks the lock inside one process, where tryTake has three outcomes: a lock, an empty optional
 * while another owner holds it, and an error when the file cannot be opened.
 */
#include "sys/file_lock.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "support/temp_dir.h"

namespace recomp::sys {
namespace {

TEST(FileLock, OneOwnerAtATimeEvenWithinOneProcess) {
  test::TempDir tmp;
  const std::string path = tmp.path("port.lock");
  // An error counts as no lock here, so the next check catches both.
  std::optional<FileLock> first = FileLock::tryTake(path).value_or(std::nullopt);
  ASSERT_TRUE(first);
  EXPECT_EQ(first ? first->path() : "", path);

  auto second = FileLock::tryTake(path);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_FALSE(*second);

  // Moved, it is still held; gone, it is free.
  std::optional<FileLock> moved = std::move(first);
  // The moved-from first still contains a FileLock object, which must not count as an owner.
  EXPECT_FALSE(FileLock::tryTake(path).value());
  moved.reset();
  auto third = FileLock::tryTake(path);
  ASSERT_TRUE(third);
  EXPECT_TRUE(*third);
}

TEST(FileLock, AFileThatCannotBeMadeIsAnErrorNamingIt) {
  test::TempDir tmp;
  const std::string path = tmp.path("missing/port.lock");
  auto lock = FileLock::tryTake(path);
  ASSERT_FALSE(lock);
  EXPECT_TRUE(lock.error().message().starts_with("open " + path + ": ")) << lock.error().message();
}

}  // namespace
}  // namespace recomp::sys
