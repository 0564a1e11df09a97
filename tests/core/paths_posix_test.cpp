/*
 * Expects calls without a style argument to follow the forward-slash rules, leaving backslashes
 * alone.
 */
#include <gtest/gtest.h>

#include "core/paths.h"

namespace recomp {
namespace {

TEST(PosixPaths, NativeStyle) {
  EXPECT_EQ(pathSeparator(), '/');
  EXPECT_EQ(joinPath({"a", "b\\c"}), "a/b\\c");
  EXPECT_EQ(cleanPath("a//b/../c/"), "a/c");
}

}  // namespace
}  // namespace recomp
