#include "port/cache_folder.h"

#include <gtest/gtest.h>

#include "core/paths.h"
#include "port/build_info.h"
#include "support/temp_dir.h"
#include "sys/user_folders.h"

namespace recomp::port {
namespace {

TEST(CacheFolder, ArchivesAreKeptInTheUsersCacheFolder) {
  if constexpr (!port::windows) {
    const test::EnvOverride cache{"XDG_CACHE_HOME", "/xdg/cache"};
    EXPECT_EQ(archiveKeepDir(), "/xdg/cache/forgeway/archives");
  }
  const auto folder = sys::userCacheDir();
  ASSERT_TRUE(folder);
  EXPECT_EQ(archiveKeepDir(), joinPath({folder.value_or(""), "forgeway", "archives"}));
}

}  // namespace
}  // namespace recomp::port
