#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/paths.h"
#include "support/temp_dir.h"
#include "sys/user_folders.h"

namespace recomp::sys {
namespace {

using test::EnvOverride;
using Value = std::optional<std::string>;

TEST(PosixPaths, UserConfigDir) {
  struct Case {
    Value xdg;
    Value home;
    Value want;
  };
  const Case cases[] = {
      {"/xdg/config", "/home/u", "/xdg/config"},
      {std::nullopt, "/home/u", "/home/u/.config"},
      {"", "/home/u", "/home/u/.config"},
      {"relative/config", "/home/u", "/home/u/.config"},  // a relative value is ignored
      {"/xdg", std::nullopt, "/xdg"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "", std::nullopt},
      {"relative", "", std::nullopt},
      {std::nullopt, "/", "/.config"},
  };
  for (const Case& c : cases) {
    EnvOverride xdg("XDG_CONFIG_HOME", c.xdg);
    EnvOverride home("HOME", c.home);
    EXPECT_EQ(userConfigDir(), c.want) << "XDG_CONFIG_HOME=" << c.xdg.value_or("(unset)")
                                       << " HOME=" << c.home.value_or("(unset)");
  }
}

TEST(PosixPaths, UserCacheDir) {
  struct Case {
    Value xdg;
    Value home;
    Value want;
  };
  const Case cases[] = {
      {"/xdg/cache", "/home/u", "/xdg/cache"},
      {std::nullopt, "/home/u", "/home/u/.cache"},
      {"", "/home/u", "/home/u/.cache"},
      {"relative/cache", "/home/u", "/home/u/.cache"},  // a relative value is ignored
      {std::nullopt, std::nullopt, std::nullopt},
      {"relative", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EnvOverride xdg("XDG_CACHE_HOME", c.xdg);
    EnvOverride home("HOME", c.home);
    EXPECT_EQ(userCacheDir(), c.want)
        << "XDG_CACHE_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
  }
}

TEST(PosixPaths, UserHomeDir) {
  {
    EnvOverride home("HOME", "/home/u");
    EXPECT_EQ(userHomeDir(), Value("/home/u"));
  }
  {
    EnvOverride home("HOME", "");
    EXPECT_EQ(userHomeDir(), std::nullopt);
  }
  {
    EnvOverride home("HOME", std::nullopt);
    EXPECT_EQ(userHomeDir(), std::nullopt);
  }
}

TEST(PosixPaths, TempDir) {
  {
    EnvOverride tmp("TMPDIR", "/var/tmp/x");
    EXPECT_EQ(tempDir(), "/var/tmp/x");
  }
  {
    EnvOverride tmp("TMPDIR", "");
    EXPECT_EQ(tempDir(), "/tmp");
  }
  {
    EnvOverride tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(tempDir(), "/tmp");
  }
}

}  // namespace
}  // namespace recomp::sys
