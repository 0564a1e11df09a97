#include "sys/blocked_start.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp::sys {
namespace {

TEST(BlockedStartAdvice, NamesWhatBlockedTheStart) {
  const struct {
    std::uint32_t code;
    const char* names;  // a word of the advice, or nullptr for none
  } cases[] = {
      {4551, "application control"},
      {4553, "application control"},
      {4556, "Smart App Control"},
      {4559, "Smart App Control"},
      {1260, "policy"},
      {786, "policy"},
      {225, "antivirus"},
      {226, "antivirus"},
      // Failures that are no protection's verdict keep the system's text alone.
      {0, nullptr},
      {2, nullptr},
      {5, nullptr},
      {193, nullptr},
      {4550, nullptr},
      {4552, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const auto advice = blockedStartAdvice(c.code);
    if (!c.names) {
      EXPECT_FALSE(advice);
      continue;
    }
    ASSERT_TRUE(advice);
    EXPECT_NE(advice->find(c.names), std::string_view::npos) << *advice;
  }
}

}  // namespace
}  // namespace recomp::sys
