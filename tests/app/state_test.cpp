/*
 * Checks how the saved state is read and written as JSON, and how the build folder's path is
 * formed. Decoding changes a state that already has values, so its cases compare the whole state,
 * including fields that must keep their defaults. Encoding is compared byte for byte and then
 * decoded again, and the JSON string writer has its own table for characters and broken UTF-8.
 */
#include "app/state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/json_text.h"
#include "sys/paths.h"

namespace recomp::app {
namespace {

TEST(State, DecodesOverTheDefaults) {
  struct Case {
    const char* bytes;
    state want;
  };
  const state def{"/home/u/recomp", "", ""};
  // The text must be valid as a whole before any field is taken, so junk after a good object
  // leaves all defaults. Within a valid object each field stands alone, and the later of two equal
  // keys wins.
  const Case cases[] = {
      {"not json", def},
      {"[1, 2]", def},
      {"\"x\"", def},
      {"", def},
      {"null", def},
      {R"({"root": "/r", "game": "/g", "built": "c"})", {"/r", "/g", "c"}},
      {R"({"game": 5, "root": "/r", "extra": "x"})", {"/r", "", ""}},  // wrong type loses itself
      {R"({"root": null, "game": ["x"], "built": {"a": 1}})", def},
      {R"({"root": ""})", {"", "", ""}},  // an empty string still replaces
      {R"({"root": "/a", "root": "/b"})", {"/b", "", ""}},
      {R"({"root": "/r"} junk)", def},  // not valid JSON as a whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // A fresh copy per row, so values from one case cannot leak into the next.
    state st = def;
    decodeStateOver(st, c.bytes);
    EXPECT_EQ(st, c.want);
  }
}

TEST(State, EncodesTheExactBytes) {
  const state st{"C:\\Users\\ann\\recomp", "/g <&> \"q\"", "0123"};
  EXPECT_EQ(encodeState(st),
            "{\n"
            "  \"root\": \"C:\\\\Users\\\\ann\\\\recomp\",\n"
            "  \"game\": \"/g \\u003c\\u0026\\u003e \\\"q\\\"\",\n"
            "  \"built\": \"0123\"\n"
            "}");
}

TEST(State, EncodingRoundTrips) {
  const state st{"/ü/ℝ/\x7f", "tab\tnl\ncr\r", "\x01\x1f"};
  state back;
  decodeStateOver(back, encodeState(st));
  EXPECT_EQ(back, st);
}

TEST(JsonText, EscapesWhatJsonAndHtmlNeed) {
  struct Case {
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

TEST(State, RepoDirUsesTheLastElementOfTheRepository) {
  struct Case {
    const char* root;
    const char* repo;
    const char* want;
  };
  // Trailing slashes are dropped before the last element is taken, so "owner/name//" still gives
  // "name". An empty root gives a relative path with no leading separator.
  const Case cases[] = {
      {"/home/u/recomp", "owner/name", "/home/u/recomp/name"},
      {"/home/u/recomp", "owner/name/", "/home/u/recomp/name"},
      {"/home/u/recomp/", "owner/name//", "/home/u/recomp/name"},
      {"", "owner/name", "name"},
      {"/r", "", "/r"},  // "." for an empty repository, cleaned away
      {"/r", "name", "/r/name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.root} + " + " + c.repo);
    std::string want = c.want;
    std::ranges::replace(want, '/', sys::pathSeparator());  // the system's own separator
    EXPECT_EQ(repoDir(c.root, c.repo), want);
  }
}

}  // namespace
}  // namespace recomp::app
