// Word wrapping and middle shortening with a measuring function that counts code points, so
// every width below is the number of code points of the text measured.
#include "ui/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recomp::ui {
namespace {

using Lines = std::vector<std::string>;

struct Counter {
  std::vector<std::string> measured;
  double operator()(std::string_view s) {
    measured.emplace_back(s);
    return static_cast<double>(codePointStarts(s).size() - 1);
  }
};

TEST(Wrap, Table) {
  struct Case {
    const char* name;
    std::string s;
    double w;
    Lines want;
  };
  const Case cases[] = {
      {"empty text is one empty line", "", 10, {""}},
      {"white space only is one empty line", " \t ", 10, {""}},
      {"an empty paragraph stays as an empty line", "one\n\ntwo", 10, {"one", "", "two"}},
      {"a final line break gives a final empty line", "one\n", 10, {"one", ""}},
      {"runs of white space become one space", "  a \t  b  ", 10, {"a b"}},
      {"exactly the width stays on one line", "ab cd", 5, {"ab cd"}},
      {"a hair wider breaks", "ab cd", 4.99, {"ab", "cd"}},
      {"an over-long word stands alone, whole", "a abcdefghij b", 3, {"a", "abcdefghij", "b"}},
      {"an over-long first word is not broken", "abcdefghij", 3, {"abcdefghij"}},
      {"greedy filling", "aa bb cc dd ee", 8, {"aa bb cc", "dd ee"}},
      {"Unicode white space separates words", "a\u00a0b\u2003c\u3000d", 10, {"a b c d"}},
      {"multi-byte words are measured in code points",
       "h\u00e9llo w\u00f6rld",
       11,
       {"h\u00e9llo w\u00f6rld"}},
      {"a carriage return is white space, not a break", "a\rb", 10, {"a b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counter width;
    EXPECT_EQ(wrap(c.s, c.w, width), c.want);
  }
}

TEST(Fit, ShortOrFittingTextsComeBackUnchanged) {
  Counter width;
  EXPECT_EQ(fit("123456789", 0, width), "123456789");  // nine code points: never cut
  EXPECT_TRUE(width.measured.empty());
  EXPECT_EQ(fit("", 0, width), "");
  EXPECT_EQ(fit("a fitting text", 14, width), "a fitting text");
  EXPECT_EQ(width.measured, std::vector<std::string>{"a fitting text"});
}

TEST(Fit, TwentyCodePointsThatNeverFitAreMeasuredSixTimes) {
  std::vector<std::string> measured;
  const auto never = [&](std::string_view s) {
    measured.emplace_back(s);
    return 1e9;
  };
  EXPECT_EQ(fit("abcdefghijklmnopqrst", 1, never), "ab \u2026 st");
  EXPECT_EQ(measured, (std::vector<std::string>{"abcdefghijklmnopqrst", "abcde \u2026 pqrst",
                                                "abcd \u2026 qrst", "abcd \u2026 qrst",
                                                "abc \u2026 rst", "abc \u2026 rst"}));
}

TEST(Fit, StopsAtTheFirstCutThatFits) {
  Counter width;
  // 20 code points; the first cut keeps 5 at each end: 13 code points.
  EXPECT_EQ(fit("abcdefghijklmnopqrst", 13, width), "abcde \u2026 pqrst");
  EXPECT_EQ(width.measured.size(), 2u);
}

TEST(Fit, CutsBetweenCodePointsNeverInsideThem) {
  const auto never = [](std::string_view) { return 1e9; };
  const std::string twoByte =
      "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"
      "\u00f6\u00f6\u00f6\u00f6\u00f6\u00f6\u00f6\u00f6\u00f6\u00f6";
  EXPECT_EQ(fit(twoByte, 1, never), "\u00e4\u00e4 \u2026 \u00f6\u00f6");
  const std::string mixed =
      "\U0001F600b\u00e9\u4e2dxyzxyzxyz\u4e2d\u00e9b\U0001F600";  // 17 code points
  EXPECT_EQ(fit(mixed, 1, never), "\U0001F600b \u2026 b\U0001F600");
}

TEST(CodePoints, InvalidBytesCountOneEach) {
  EXPECT_EQ(codePointStarts("a\xff"
                            "b"),
            (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(codePointStarts("\xe2\x80"), (std::vector<std::size_t>{0, 1, 2}));  // cut short
  EXPECT_EQ(codePointStarts("\xc0\xaf"), (std::vector<std::size_t>{0, 1, 2}));  // overlong
  EXPECT_EQ(codePointStarts("\u20ac\U00010348"), (std::vector<std::size_t>{0, 3, 7}));
}

}  // namespace
}  // namespace recomp::ui
