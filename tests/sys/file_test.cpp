#include "sys/file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "sys/fs.h"

namespace recomp::sys {
namespace {

// A held file stays while it is open and goes once closed; other files go at once.
TEST(HeldFile, OnlyAnOpenHeldFileIsKeptFromRemoval) {
  test::TempDir tmp;
  auto held = File::createHeldTemp(tmp.path(), "recomp-", ".part");
  ASSERT_TRUE(held) << held.error().message();
  auto plain = File::createTemp(tmp.path(), "recomp-", ".zip");
  ASSERT_TRUE(plain) << plain.error().message();
  const std::string closed = tmp.write("closed.part", "left by a process that ended");

  EXPECT_FALSE(removeIfUnheld(held->path()));
  EXPECT_TRUE(fileExists(held->path()));
  ASSERT_TRUE(held->write("still written"));
  EXPECT_TRUE(removeIfUnheld(closed));
  EXPECT_FALSE(fileExists(closed));
  ASSERT_TRUE(plain->close());
  EXPECT_TRUE(removeIfUnheld(plain->path()));

  ASSERT_TRUE(held->close());
  EXPECT_TRUE(removeIfUnheld(held->path()));
  EXPECT_FALSE(fileExists(held->path()));
  EXPECT_FALSE(removeIfUnheld(tmp.path("missing.part")));
}

}  // namespace
}  // namespace recomp::sys
