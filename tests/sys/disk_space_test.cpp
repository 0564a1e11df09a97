#include "sys/disk_space.h"

#include <gtest/gtest.h>

#include <string>

#include "core/paths.h"
#include "support/temp_dir.h"

namespace recomp::sys {
namespace {

// The drive is where the path lies, told as the system writes it, so that the comparison
// ignores only case on Windows.
bool lies(const std::string& path, const std::string& drive) {
  return pathKey(path).starts_with(pathKey(drive));
}

TEST(DiskSpace, AFolderAndOneNotMadeYetAreAnsweredForTheirDrive) {
  test::TempDir tmp;
  const auto here = diskSpace(tmp.path());
  ASSERT_TRUE(here) << here.error().message();
  EXPECT_GT(here->free, 0u);
  EXPECT_TRUE(lies(tmp.path(), here->drive)) << here->drive;

  const std::string later = tmp.path("not/made/yet");
  const auto notYet = diskSpace(later);
  ASSERT_TRUE(notYet) << notYet.error().message();
  EXPECT_EQ(notYet->drive, here->drive);
  EXPECT_TRUE(lies(later, notYet->drive));
  EXPECT_GT(notYet->free, 0u);
}

TEST(DiskSpace, AFileOnThePathIsAnsweredForItsFolder) {
  test::TempDir tmp;
  const std::string file = tmp.write("a-file", "x");
  const auto space = diskSpace(joinPath({file, "below"}));
  ASSERT_TRUE(space) << space.error().message();
  EXPECT_EQ(space->drive, diskSpace(tmp.path())->drive);
}

}  // namespace
}  // namespace recomp::sys
