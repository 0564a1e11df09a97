/*
 * Runs findExecutable on Windows, where a name without an extension is completed from PATHEXT and
 * the folders in PATH are split at semicolons. Files are made in a temporary folder for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "sys/search_path.h"

namespace recomp::sys {
namespace {

TEST(SearchPath, TriesTheExtensionsOfPathext) {
  test::TempDir dir;
  const std::string script = dir.write("a\\tool.cmd", "@echo off\r\n");
  dir.write("b\\tool.exe");
  test::EnvOverride path{"PATH", dir.path("a") + ";" + dir.path("b")};
  test::EnvOverride extensions{"PATHEXT", ".EXE;.CMD"};
  // PATH's order comes first, then PATHEXT's.
  EXPECT_EQ(findExecutable("tool"), script);
  // The file on disk is tool.cmd: the result keeps the spelling that was asked for.
  EXPECT_EQ(findExecutable("TOOL.CMD"), dir.path("a\\TOOL.CMD"));
  EXPECT_FALSE(findExecutable("tool.txt"));
}

TEST(SearchPath, SkipsFoldersThatAreNotAbsolute) {
  test::TempDir dir;
  dir.write("here\\tool.exe");
  const auto cwd = std::filesystem::current_path();
  // From here "." and an empty entry would lead to tool.exe if they were used.
  std::filesystem::current_path(dir.path("here"));
  {
    test::EnvOverride path{"PATH", ".;here;;\"\""};
    const auto found = findExecutable("tool");
    EXPECT_FALSE(found) << *found;
  }
  std::filesystem::current_path(cwd);
}

TEST(SearchPath, NameWithAFolderIsTakenWhereItPoints) {
  test::TempDir dir;
  const std::string tool = dir.write("bin\\tool.exe");
  EXPECT_EQ(findExecutable(dir.path("bin\\tool")), tool);
  EXPECT_EQ(findExecutable(tool), tool);
  EXPECT_FALSE(findExecutable(dir.path("bin\\missing")));
  EXPECT_FALSE(findExecutable(""));
}

}  // namespace
}  // namespace recomp::sys
