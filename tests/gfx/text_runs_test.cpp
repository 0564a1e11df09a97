// Lines cut into runs by font and direction, in the order they are drawn.
#include "gfx/text_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp::gfx {
namespace {

// The runs as their texts, left to right, a right-to-left run marked with "<".
std::vector<std::string> drawn(std::string_view line, const FontChooser& fontOf) {
  std::vector<std::string> out;
  for (const TextRun& r : textRuns(line, fontOf)) {
    out.push_back((r.rightToLeft ? "<" : "") + std::string{line.substr(r.begin, r.end - r.begin)});
  }
  return out;
}

int oneFont(char32_t, int) {
  return 0;
}

TEST(TextRuns, RightToLeftTextIsPutInItsReadingOrder) {
  const struct {
    std::string line;
    std::vector<std::string> runs;
  } cases[] = {
      {"", {}},
      {"plain text", {"plain text"}},
      {"abc \u05d0\u05d1\u05d2 def", {"abc ", "<\u05d0\u05d1\u05d2", " def"}},
      // Two right-to-left words with the space between them are one run.
      {"x \u0645\u062c\u0644\u062f \u0639\u0631\u0628\u064a",
       {"x ", "<\u0645\u062c\u0644\u062f \u0639\u0631\u0628\u064a"}},
      // Numbers inside right-to-left text stay left to right, and the words around them swap.
      {"\u05d0\u05d1 12 \u05d2\u05d3", {"< \u05d2\u05d3", "12", "<\u05d0\u05d1 "}},
      // Path separators keep folders in their order, each name reading in its own.
      {"/home/\u05d0\u05d1/\u05d2\u05d3/game",
       {"/home/", "<\u05d0\u05d1", "/", "<\u05d2\u05d3", "/game"}},
      {"C:\\\u05d0\u05d1\\\u05d2\u05d3", {"C:\\", "<\u05d0\u05d1", "\\", "<\u05d2\u05d3"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(drawn(c.line, oneFont), c.runs) << c.line;
}

TEST(TextRuns, RunsSplitWhereTheFontChangesAndTheChooserSeesTheFontBefore) {
  // Font 1 draws the CJK characters, 0 the rest.
  std::vector<int> previous;
  const auto fontOf = [&](char32_t cp, int before) {
    previous.push_back(before);
    return cp >= 0x3000 ? 1 : 0;
  };
  const auto runs = textRuns("a\u65e5\u672cb", fontOf);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (TextRun{.begin = 0, .end = 1, .font = 0}));
  EXPECT_EQ(runs[1], (TextRun{.begin = 1, .end = 7, .font = 1}));
  EXPECT_EQ(runs[2], (TextRun{.begin = 7, .end = 8, .font = 0}));
  EXPECT_EQ(previous, (std::vector<int>{-1, 0, 1, 1}));
}

TEST(TextRuns, InvalidBytesAreAskedForAsTheReplacementCharacter) {
  std::vector<char32_t> asked;
  const auto runs = textRuns("a\xff\xc3", [&](char32_t cp, int) {
    asked.push_back(cp);
    return 0;
  });
  EXPECT_EQ(asked, (std::vector<char32_t>{'a', 0xfffd, 0xfffd}));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].end, 3u);
}

}  // namespace
}  // namespace recomp::gfx
