/*
 * Checks how a raw folder answer becomes a path, without looking at the disk.
 */
#include "sys/folder_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp::sys {
namespace {

// Separators of both kinds go from the end, but a root keeps one: "C:\" without it would mean the
// drive's current folder.
TEST(FolderAnswer, TrimsWhiteSpaceAndTrailingSeparators) {
  struct Case {
    std::string in, want;
  } const cases[] = {
      {"/home/u/Games/\n", "/home/u/Games"},
      {"  /home/u/Games//\r\n", "/home/u/Games"},
      {"C:\\Games\\Night Run\\\r\n", "C:\\Games\\Night Run"},
      {"C:\\Games/\\", "C:\\Games"},
      {"/", "/"},
      {"\\", "\\"},
      {"C:\\\r\n", "C:\\"},
      {"d:/", "d:/"},
      {"C:\\\\", "C:\\"},
      {"//", ""},
      {" \n", ""},
      {"", ""},
      {"/a b/ c \n", "/a b/ c"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(folderAnswer(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace recomp::sys
