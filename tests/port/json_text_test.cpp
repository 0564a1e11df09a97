#include "port/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp::port {
namespace {

TEST(JsonText, EscapesWhatJsonAndHtmlNeed) {
  struct Case {
    // A view carries its length, so a case can contain a NUL byte.
    std::string_view in;
    const char* want;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string_view{"\0\x01\x1f", 3}, R"("\u0000\u0001\u001f")"},
      {"<>&", R"("\u003c\u003e\u0026")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"é€😀", "\"é€😀\""},
      {"\xff", R"("\ufffd")"},                      // invalid byte
      {"\xc3", R"("\ufffd")"},                      // cut sequence
      {"\xc0\xaf", R"("\ufffd\ufffd")"},            // overlong
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // surrogate
  };
  for (const auto& c : cases) {
    std::string out;
    appendJsonString(out, c.in);
    EXPECT_EQ(out, c.want) << c.in;
  }
}

}  // namespace
}  // namespace recomp::port
