#include "sys/start_menu.h"

#include <gtest/gtest.h>

namespace recomp::sys {
namespace {

TEST(StartMenuFolder, StaysOneNameThatWindowsAccepts) {
  struct Case {
    const char* title;
    const char* folder;
  } const cases[] = {
      {"Ashen Tide & Ember Coast 2", "Ashen Tide & Ember Coast 2"},
      {"\xC3\x9C"
       "ber 2: Die R\xC3\xBC"
       "ckkehr",
       "\xC3\x9C"
       "ber 2_ Die R\xC3\xBC"
       "ckkehr"},  // letters outside ASCII stay
      {"..\\..\\Startup", ".._.._Startup"},
      {"a/b|c<d>e\"f?g*h", "a_b_c_d_e_f_g_h"},
      {"line\nbreak\ttab", "line_break_tab"},
      {"Night Run...  ", "Night Run"},
      {"..", "_"},
      {"", "_"},
      {"con", "_con"},
      {"NUL.txt", "_NUL.txt"},
      {"LPT9", "_LPT9"},
      {"COM0", "COM0"},
      {"CONSOLE", "CONSOLE"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(startMenuFolder(c.title), c.folder) << c.title;
}

}  // namespace
}  // namespace recomp::sys
