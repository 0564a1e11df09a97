/*
 * Runs findExecutable against files made in a temporary folder, with PATH set for each test
 * through EnvOverride. The first two tests check which folders of PATH count and in what order,
 * and the others check names that carry a folder and searches that fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "sys/search_path.h"

namespace recomp::sys {
namespace {

class SearchPath : public ::testing::Test {
 protected:
  // A file at `relative` with the permission bits `mode`.
  std::string file(std::string_view relative, mode_t mode = 0755) {
    std::string path = dir_.write(relative, "#!/bin/sh\n");
    ::chmod(path.c_str(), mode);
    return path;
  }

  test::TempDir dir_;
};

TEST_F(SearchPath, TakesTheFirstExecutableFileInPathOrder) {
  file("a/tool", 0644);  // not executable
  dir_.mkdir("b/tool");  // a folder
  const std::string wanted = file("c/tool");
  file("d/tool");
  // Folders a and b offer no executable file and the entry between the two colons is empty, so c
  // wins over d.
  test::EnvOverride path{
      "PATH", dir_.path("a") + ":" + dir_.path("b") + "::" + dir_.path("c") + ":" + dir_.path("d")};
  EXPECT_EQ(findExecutable("tool"), wanted);
}

TEST_F(SearchPath, SkipsFoldersThatAreNotAbsolute) {
  file("here/tool");
  const auto cwd = std::filesystem::current_path();
  // The empty entry and "." both point at the folder holding tool, and would find it if relative
  // entries were followed.
  std::filesystem::current_path(dir_.path("here"));
  {
    test::EnvOverride path{"PATH", ":.:here:/nonexistent"};
    const auto found = findExecutable("tool");
    EXPECT_FALSE(found) << *found;
  }
  std::filesystem::current_path(cwd);
}

TEST_F(SearchPath, NameWithAFolderIsTakenAsItIs) {
  const std::string tool = file("bin/tool");
  const std::string plain = file("bin/plain", 0644);
  test::EnvOverride path{"PATH", dir_.path("bin")};
  EXPECT_EQ(findExecutable(tool), tool);
  EXPECT_FALSE(findExecutable(plain));
  EXPECT_FALSE(findExecutable(dir_.path("bin/missing")));
  EXPECT_FALSE(findExecutable(dir_.path("bin")));
}

TEST_F(SearchPath, NotFoundNamesTheProgram) {
  test::EnvOverride path{"PATH", dir_.path()};
  const auto found = findExecutable("no-such-tool");
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().message().find("no-such-tool"), std::string::npos);
  EXPECT_FALSE(findExecutable(""));
  // PATH is now absent, not just unhelpful, and no built-in folder list stands in for it.
  test::EnvOverride unset{"PATH", std::nullopt};
  EXPECT_FALSE(findExecutable("sh"));
}

}  // namespace
}  // namespace recomp::sys
