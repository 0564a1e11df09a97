// The program's own command line read as UTF-16: letters of any script come through whole.
#include "sys/command_line_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/command_line.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, GivesUtf8ArgumentsInAnyScript) {
  struct Case {
    std::wstring line;
    Args want;
  } const cases[] = {
      {L"C:\\Jos\u00E9\\x.exe -shots C:\\shots", {"C:\\Jos\xC3\xA9\\x.exe", "-shots", "C:\\shots"}},
      // Outside code page 1252, in quotes with a space, and outside the BMP (a surrogate pair).
      {L"\"C:\\\u65E5\u672C \u00E9\\x.exe\" -shots \"C:\\\u65E5\u672C \u00E9\\shots\"",
       {"C:\\\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9\\x.exe", "-shots",
        "C:\\\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9\\shots"}},
      {L"x.exe \U0001F3AE \"\"", {"x.exe", "\xF0\x9F\x8E\xAE", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(splitCommandLine(c.line), c.want) << narrow(c.line);
}

TEST(SplitCommandLine, TakesBackWhatCommandLineComposes) {
  const std::string program =
      "C:\\\xC3\x9C"
      "ber \xE6\x97\xA5\xE6\x9C\xAC\\recomp-installer.exe";
  const Args args = {"-shots", "C:\\\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9\\", "say \"\xC3\xA9\"",
                     "a\\\\\"b", ""};
  Args want{program};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(splitCommandLine(widen(commandLine(program, args))), want);
}

}  // namespace
}  // namespace recomp::sys
