#include "core/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recomp {
namespace {

TEST(ToLower, MapsCodePointsBeyondAscii) {
  struct Case {
    char32_t from;
    char32_t to;
  };
  const Case cases[] = {
      {U'A', U'a'},
      {U'Z', U'z'},
      {U'a', U'a'},
      {U'@', U'@'},
      {U'[', U'['},
      {U'\u00C0', U'\u00E0'},  // À
      {U'\u00D7', U'\u00D7'},  // × sits between two capital runs
      {U'\u00DF', U'\u00DF'},  // ß has no simple lower form
      {U'\u0178', U'\u00FF'},  // Ÿ
      {U'\u0100', U'\u0101'},
      {U'\u0101', U'\u0101'},  // alternating pairs
      {U'\u0130', U'\u0069'},  // İ: simple mapping, no dot added
      {U'\u01C5', U'\u01C6'},  // the title-case Dž
      {U'\u03A3', U'\u03C3'},
      {U'\u03C2', U'\u03C2'},          // Σ, final ς kept
      {U'\u0414', U'\u0434'},          // Д
      {U'\u10A0', U'\u2D00'},          // Georgian
      {U'\u13A0', U'\uAB70'},          // Cherokee
      {U'\u1E9E', U'\u00DF'},          // ẞ
      {U'\u2126', U'\u03C9'},          // Ohm sign
      {U'\u212A', U'k'},               // Kelvin sign
      {U'\u4E2D', U'\u4E2D'},          // no case
      {U'\U00010400', U'\U00010428'},  // Deseret
      {U'\U0001E900', U'\U0001E922'},  // Adlam, the last run
      {U'\U0001E922', U'\U0001E922'},
      {U'\U0010FFFF', U'\U0010FFFF'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(toLower(c.from)), static_cast<unsigned>(c.to))
        << std::hex << "U+" << static_cast<unsigned>(c.from);
  }
}

TEST(ToLower, LowerCaseIsAFixedPoint) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    const char32_t lower = toLower(cp);
    ASSERT_EQ(static_cast<unsigned>(toLower(lower)), static_cast<unsigned>(lower))
        << std::hex << "U+" << static_cast<unsigned>(cp);
  }
}

TEST(ToLower, TextAgreesWithCodePoints) {
  // Every scalar value goes through the text form as one code point.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string in, want;
    appendUtf8(in, cp);
    appendUtf8(want, toLower(cp));
    ASSERT_EQ(toLower(in), want) << std::hex << "U+" << static_cast<unsigned>(cp);
  }
}

TEST(ToLower, Text) {
  EXPECT_EQ(toLower(""), "");
  EXPECT_EQ(toLower("DATA?.PAK"), "data?.pak");
  EXPECT_EQ(toLower("ÀÉÎÕÜ ΣΑΣ ДОМ"), "àéîõü σασ дом");
  EXPECT_EQ(toLower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

constexpr const char* fffd = "\xEF\xBF\xBD";

TEST(ToLower, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string in;
    std::string want;
  };
  const std::string r = fffd;
  const Case cases[] = {
      {"\xFF", r},
      {"A\x80Z", "a" + r + "z"},
      {"\xC0\x80", r + r},                       // overlong NUL
      {"\xE0\x80\xAF", r + r + r},               // overlong slash
      {"\xED\xA0\x80", r + r + r},               // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},       // above U+10FFFF
      {"\xE2\x82", r + r},                       // truncated at the end
      {"\xE2\x82Q", r + r + "q"},                // truncated before another character
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // a valid four-byte sequence stays
      {"\xEF\xBF\xBD", r},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toLower(c.in), c.want) << testing::PrintToString(c.in);
}

TEST(Utf8, DecodesAndMovesByOneOnErrors) {
  const std::string text = "a\xC3\xA9\xFF\xF0\x90\x90\x80";
  std::vector<char32_t> got;
  std::vector<std::size_t> ends;
  for (std::size_t pos = 0; pos < text.size();) {
    got.push_back(nextCodePoint(text, pos));
    ends.push_back(pos);
  }
  EXPECT_EQ(got, (std::vector<char32_t>{U'a', U'\u00E9', replacementChar, U'\U00010400'}));
  EXPECT_EQ(ends, (std::vector<std::size_t>{1, 3, 4, 8}));
}

TEST(Utf8, EncodesInvalidValuesAsReplacement) {
  std::string out;
  appendUtf8(out, 0xD800);
  appendUtf8(out, 0x110000);
  EXPECT_EQ(out, std::string(fffd) + fffd);
}

}  // namespace
}  // namespace recomp

namespace recomp {
namespace {

TEST(Unicode, UpperCasesSingleCodePoints) {
  struct Case {
    char32_t in, want;
  };
  const Case cases[] = {{U'a', U'A'},     {U'z', U'Z'}, {U'A', U'A'},
                        {U'1', U'1'},     {U'é', U'É'}, {U'ß', U'ß'},  // no single upper-case form
                        {U'ω', U'Ω'},     {U'я', U'Я'}, {U'ǆ', U'Ǆ'},
                        {U'ꞔ', U'Ꞔ'}, {U'𐐨', U'𐐀'}, {0x10FFFF, 0x10FFFF}};
  for (const auto& c : cases)
    EXPECT_EQ(toUpper(c.in), c.want) << static_cast<unsigned>(c.in);
}

}  // namespace
}  // namespace recomp
