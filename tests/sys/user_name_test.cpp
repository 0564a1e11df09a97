// The account's name comes from the system, whatever the environment says.
#include "sys/user_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace recomp::sys {
namespace {

TEST(UserName, IsTheAccountsNotTheEnvironments) {
  const std::optional<std::string> name = userName();
  ASSERT_FALSE(name.value_or("").empty());
  const recomp::test::EnvOverride user{"USER", "somebody-else"};
  const recomp::test::EnvOverride windowsUser{"USERNAME", "somebody-else"};
  EXPECT_EQ(userName(), name);
}

}  // namespace
}  // namespace recomp::sys
