/*
 * Asks the real Windows shell for both folders, so the checks hold for any account.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sys/desktop_folders.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

namespace fs = std::filesystem;

TEST(DesktopFolders, TheShellNamesTheDesktopAndTheProgramsFolder) {
  const auto desktop = desktopFolder();
  const auto programs = menuFolder();
  ASSERT_TRUE(desktop);
  ASSERT_TRUE(programs);
  // A path made from the narrow UTF-8 string would be read in another code page.
  EXPECT_TRUE(fs::is_directory(fs::path{widen(*desktop)})) << *desktop;
  EXPECT_TRUE(programs->ends_with("\\Start Menu\\Programs")) << *programs;
}

}  // namespace
}  // namespace recomp::sys
