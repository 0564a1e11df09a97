/*
 * Pins how text is made fit for a log: logText escapes control characters and bytes that are not
 * valid UTF-8 and keeps other text as it is, and logLine adds the closing line feed to text
 * escaped in the same way.
 */
#include "port/log_text.h"

#include <gtest/gtest.h>

namespace recomp::port {
namespace {

TEST(LogText, ControlCharactersAndBrokenBytesAreEscaped) {
  // The text with a nul needs its length of 8 spelled out, or it would end after "nul". The
  // literal before "31m" is split because a hex escape would otherwise take the digits 31 as its
  // own.
  struct Case {
    std::string_view text, logged;
  } const cases[] = {
      {"plain text", "plain text"},
      {"", ""},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {std::string_view{"nul\0here", 8}, "nul\\x00here"},
      {"\xc2\x85next line \xc2\x9b"
       "31m",
       "\\u0085next line \\u009b31m"},  // C1: NEL and CSI
      {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae \xc2\xa0",
       "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae \xc2\xa0"},  // U+00A0 is no control
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},                                    // a real U+FFFD stays
      {"\xff\x85\x80", "\\xff\\x85\\x80"},
      {"\xe6\x97", "\\xe6\\x97"},           // cut short
      {"\xc0\x8a", "\\xc0\\x8a"},           // an overlong line feed
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {R"(C:\Users\Jos\new)", R"(C:\Users\Jos\new)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(logText(c.text), c.logged) << c.logged;
}

// One line feed at the end is taken as the terminator and any before it is escaped, so "two\n\n"
// keeps its first feed as a visible \n.
TEST(LogLine, EndsInOneLineFeedOfItsOwn) {
  EXPECT_EQ(logLine("done"), "done\n");
  EXPECT_EQ(logLine("done\n"), "done\n");
  EXPECT_EQ(logLine("two\n\n"), "two\\n\n");
  EXPECT_EQ(logLine("a\nb\n"), "a\\nb\n");
  EXPECT_EQ(logLine(""), "\n");
}

}  // namespace
}  // namespace recomp::port
