// Names are compared as the file system compares them, and links are followed.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/unicode.h"
#include "support/temp_dir.h"
#include "sys/nesting.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

// Works by code point, not by byte, so letters outside ASCII change too. The loop has no increment
// because nextCodePoint advances pos.
std::string upper(const std::string& s) {
  std::string out;
  for (std::size_t pos = 0; pos < s.size();)
    appendUtf8(out, toUpper(nextCodePoint(s, pos)));
  return out;
}

TEST(WindowsNesting, CaseAndSeparatorsDoNotMatter) {
  test::TempDir tmp;
  tmp.mkdir("Games\\Port\\Sub");
  const std::string game = tmp.path("Games\\Port");
  EXPECT_EQ(nesting(upper(game), game), Nesting::same);
  // The "build" folder is never made: a path that does not exist yet is still placed by the part
  // that does.
  EXPECT_EQ(nesting(upper(tmp.path("games\\port\\sub\\build")), game), Nesting::inside);
  std::string slashed = tmp.path("games/port/new");
  EXPECT_EQ(nesting(slashed, upper(game)), Nesting::inside);
  // The relation has a direction: the folder that contains the game is apart from it, not inside.
  EXPECT_EQ(nesting(tmp.path("Games"), game), Nesting::apart);
}

TEST(WindowsNesting, AFolderLinkIsFollowed) {
  test::TempDir tmp;
  tmp.mkdir("Games\\Port\\Sub");
  tmp.mkdir("Home");
  const std::wstring link = widen(tmp.path("Home\\ToSub"));
  constexpr DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW(link.c_str(), widen(tmp.path("Games\\Port\\Sub")).c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | unprivileged)) {
    GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
  }
  if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "CreateSymbolicLinkW reported success and made nothing (Wine 8 does that)";
  }
  // The text of this path never mentions Games\Port. It counts as inside only because ToSub leads
  // to Games\Port\Sub, and that holds although "build" does not exist. The next check uses the
  // same Home folder without the link and gets apart.
  EXPECT_EQ(nesting(tmp.path("Home\\ToSub\\build"), tmp.path("Games\\Port")), Nesting::inside);
  EXPECT_EQ(nesting(tmp.path("Home\\build"), tmp.path("Games\\Port")), Nesting::apart);
}

}  // namespace
}  // namespace recomp::sys
