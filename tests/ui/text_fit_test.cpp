// Word wrapping and middle shortening with a measuring function that counts code points, so
// every width below is the number of code points of the text measured.
#include "ui/text_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/faces.h"
#include "ui/kit.h"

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

TEST(Fit, TwentyCodePointsThatNeverFitKeepTwoAtEachEnd) {
  // How often fit measures is its own affair; what it returns, and that it looks at nothing
  // but the text and its cuts, is not.
  std::vector<std::string> measured;
  const auto never = [&](std::string_view s) {
    measured.emplace_back(s);
    return 1e9;
  };
  EXPECT_EQ(fit("abcdefghijklmnopqrst", 1, never), "ab \u2026 st");
  const std::vector<std::string> texts = {"abcdefghijklmnopqrst", "abcde \u2026 pqrst",
                                          "abcd \u2026 qrst", "abc \u2026 rst"};
  EXPECT_FALSE(measured.empty());
  for (const std::string& m : measured)
    EXPECT_NE(std::ranges::find(texts, m), texts.end()) << m;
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

// The shortening loop as written down, round by round, against which fit is checked.
std::string linearFit(std::string_view s, double w, MeasureRef width) {
  const std::vector<std::size_t> starts = codePointStarts(s);
  const std::size_t count = starts.size() - 1;
  std::string text{s};
  for (std::size_t n = count / 2; n > 4 && width(text) > w; --n) {
    const std::size_t h = n / 2;
    text.assign(s.substr(0, starts[h]));
    text += " \u2026 ";
    text += s.substr(starts[count - h]);
  }
  return text;
}

// The widths worth trying for `s`: where each cut and the whole text fit exactly, a hair
// either side of them, and the extremes.
std::vector<double> telling(std::string_view s,
                            const std::function<double(std::string_view)>& width) {
  std::vector<double> widths = {0, -1, 1e12, std::numeric_limits<double>::quiet_NaN()};
  const auto add = [&](double x) {
    widths.push_back(x);
    widths.push_back(std::nextafter(x, -1e300));
    widths.push_back(std::nextafter(x, 1e300));
  };
  add(width(s));
  const std::vector<std::size_t> starts = codePointStarts(s);
  const std::size_t count = starts.size() - 1;
  for (std::size_t h = 2; h <= count / 4; ++h) {
    add(width(std::string{s.substr(0, starts[h])} + " \u2026 " +
              std::string{s.substr(starts[count - h])}));
  }
  return widths;
}

// Random text from pieces of one to four bytes, invalid bytes among them when `invalid`.
std::string randomText(std::mt19937& rng, std::size_t pieces, bool invalid) {
  static const std::vector<std::string> valid = {
      "a",      "b",      "W",      "i",      " ",      "-",          "/",      ".",   "0",
      "\u00e9", "\u0416", "\u03a9", "\u4e2d", "\u2026", "\U0001F600", "\u0301", "\x01"};
  static const std::vector<std::string> broken = {
      "\xff", "\x80", "\xe2\x80", "\xc0\xaf", "\xf4\x90\x80\x80", "\xed\xa0\x80"};
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    const bool bad = invalid && rng() % 8 == 0;
    const auto& from = bad ? broken : valid;
    text += from[rng() % from.size()];
  }
  return text;
}

// Each code point's advance from a table, so widths are uneven, some zero.
double tableWidth(std::string_view s) {
  static constexpr double advance[] = {1, 0.5, 2.25, 0, 1.75, 3, 0.125, 7, 1};
  double sum = 0;
  const std::vector<std::size_t> starts = codePointStarts(s);
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    std::size_t key = 0;
    for (std::size_t b = starts[i]; b < starts[i + 1]; ++b)
      key = key * 31 + static_cast<unsigned char>(s[b]);
    sum += advance[key % std::size(advance)];
  }
  return sum;
}

double codePointWidth(std::string_view s) {
  return static_cast<double>(codePointStarts(s).size() - 1);
}

void expectSameAsLinear(std::string_view s, const std::function<double(std::string_view)>& width,
                        const std::vector<double>& widths) {
  for (const double w : widths) {
    ASSERT_EQ(fit(s, w, width), linearFit(s, w, width)) << "width " << w << " text " << s;
  }
}

TEST(Fit, GivesTheLinearResultWithFakeMeasures) {
  const std::pair<const char*, double (*)(std::string_view)> measures[] = {
      {"code points", codePointWidth}, {"advance table", tableWidth}};
  std::mt19937 rng(20261216);
  for (const auto& [name, measure] : measures) {
    SCOPED_TRACE(name);
    const std::function<double(std::string_view)> width = measure;
    for (int i = 0; i < 400; ++i) {
      // Mostly short texts, where the edges lie (under ten code points, a handful of cuts).
      const std::size_t pieces = i % 4 == 0 ? rng() % 300 : rng() % 40;
      const std::string s = randomText(rng, pieces, i % 2 == 0);
      expectSameAsLinear(s, width, telling(s, width));
      if (HasFatalFailure()) return;
    }
    // Long texts: every telling width would take the loop too long, so a sample of them.
    for (const std::size_t pieces : {1000u, 3001u}) {
      const std::string s = randomText(rng, pieces, true);
      std::vector<double> widths = telling(s, width);
      std::ranges::shuffle(widths, rng);
      widths.resize(20);
      expectSameAsLinear(s, width, widths);
    }
  }
}

TEST(Fit, GivesTheLinearResultWithTheRealFaces) {
  const std::vector<gfx::FaceSource> srcs = test::faceSources();
  const Colour accent{240, 100, 0, 255};
  Kit kit{srcs, accent};
  const std::string command =
      "FAILED: src/engine/CMakeFiles/engine.dir/render/shader_cache.cpp.o /usr/bin/c++ "
      "-DENGINE_BUILD -I/home/user/port/src -I/home/user/port/build/_deps/sdl2-src/include "
      "-O2 -g -DNDEBUG -std=gnu++20 -MD -MT src/engine/render/shader_cache.cpp.o -c "
      "/home/user/port/src/engine/render/shader_cache.cpp";
  const std::string cyrillic =
      "\u0421\u0431\u043e\u0440\u043a\u0430 \u043f\u0440\u043e\u0435\u043a\u0442\u0430 "
      "\u0437\u0430\u0432\u0435\u0440\u0448\u0435\u043d\u0430 \u0441 \u043e\u0448\u0438"
      "\u0431\u043a\u043e\u0439: \u0444\u0430\u0439\u043b \u043d\u0435 \u043d\u0430"
      "\u0439\u0434\u0435\u043d";
  const std::string greekAndLatin =
      "\u0394\u03b9\u03b1\u03b4\u03c1\u03bf\u03bc\u03ae \u03c3\u03c4\u03bf \u03c0\u03b1"
      "\u03b9\u03c7\u03bd\u03af\u03b4\u03b9: C:\\Games\\\u00c9t\u00e9 \u2014 "
      "\u00fcber caf\u00e9s";
  const std::string texts[] = {
      "",
      "short",
      "123456789",
      "0123456789",
      "/home/someone/recomp/build/_deps/engine-src/include/engine/render/shader_cache.hpp",
      command,
      cyrillic,
      greekAndLatin,
      "Step 4 of 12:  Compiling the port and its libraries, then linking everything",
  };
  for (const double k : {1.0, 2.0}) {
    kit.k = k;
    for (const auto& [size, kind] :
         {std::pair{12.0, faceMono}, std::pair{16.0, faceRegular}, std::pair{14.0, faceBold}}) {
      SCOPED_TRACE(testing::Message() << "k " << k << " size " << size << " kind " << kind);
      const std::function<double(std::string_view)> width = [&](std::string_view t) {
        return kit.width(t, size, kind);
      };
      for (const std::string& s : texts) {
        std::vector<double> widths = telling(s, width);
        for (double w = 20; w < 900; w *= 1.37)
          widths.push_back(w);
        expectSameAsLinear(s, width, widths);
      }
      // A compiler command as ninja prints it, thousands of characters on one line.
      std::string longCommand = command;
      while (longCommand.size() < 3000)
        longCommand += " -I/home/user/port/build/_deps/library-src/include";
      for (const double w : {796.0, 40.0})
        EXPECT_EQ(fit(longCommand, w, width), linearFit(longCommand, w, width)) << w;
    }
  }
}

TEST(Fit, MeasuresOnlyShortTextsOfALongLine) {
  // 20 000 code points that fit about a hundred: a few measurements, none of the whole line
  // or of any text much longer than the result.
  std::string line;
  for (int i = 0; line.size() < 20000; ++i)
    line += "-I/build/deps/lib" + std::to_string(i) + " ";
  line.resize(20000);
  Counter width;
  const std::string result = fit(line, 100, width);
  EXPECT_EQ(result, linearFit(line, 100, [](std::string_view t) { return codePointWidth(t); }));
  EXPECT_EQ(codePointWidth(result), 99);
  EXPECT_LT(width.measured.size(), 30u);
  for (const std::string& m : width.measured)
    EXPECT_LE(m.size(), 2 * result.size()) << m;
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
