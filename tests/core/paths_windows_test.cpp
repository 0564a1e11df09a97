/*
 * Expects Windows rules when no style is passed, with a separate ".." element cancelling y.
 */
#include <gtest/gtest.h>

#include "core/paths.h"

namespace recomp {
namespace {

TEST(WindowsPaths, NativeStyle) {
  EXPECT_EQ(nativePathStyle(), PathStyle::windows);
  EXPECT_EQ(pathSeparator(), '\\');
  EXPECT_EQ(joinPath({"C:\\Games", "x/y", "..", "z.exe"}), "C:\\Games\\x\\z.exe");
}

}  // namespace
}  // namespace recomp
