#include "term/clean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace recomp::term {
namespace {

// Readable escapes for the tables: E is ESC, G is BEL.
std::string bytes(std::string_view text) {
  std::string s{text};
  for (char& c : s) {
    if (c == 'E') c = '\x1b';
    if (c == 'G') c = '\x07';
  }
  return s;
}

// The four translations as regular-expression passes, one after the other. ECMAScript
// matching is leftmost-first, as the translations are defined; [0-9] stands for ASCII digits.
std::string cleanByPatterns(const std::string& s) {
  static const std::regex cursorRight{"\x1b\\[([0-9]*)C"};
  static const std::regex toLineStart{"\x1b\\[[0-9]+;1H"};
  static const std::regex escapes{"\x1b\\[[0-9;?]*[A-Za-z]|\x1b\\][^\x07]*\x07|\x1b[=>]"};
  static const std::regex crlf{"\r\n"};

  std::string moved;
  auto last = s.cbegin();
  for (std::sregex_iterator m{s.cbegin(), s.cend(), cursorRight}, end; m != end; ++m) {
    moved.append(last, (*m)[0].first);
    const std::string digits = (*m)[1].str();
    std::int64_t count = 1;
    if (!digits.empty()) {
      const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
      if (ec != std::errc{}) count = 1;
    }
    moved.append(static_cast<std::size_t>(std::min<std::int64_t>(count, 250)), ' ');
    last = (*m)[0].second;
  }
  moved.append(last, s.cend());

  std::string lines = std::regex_replace(moved, toLineStart, "\n");
  std::string plain = std::regex_replace(lines, escapes, "");
  return std::regex_replace(plain, crlf, "\n");
}

TEST(Clean, Cases) {
  struct Case {
    std::string_view in;
    std::string want;
  } const cases[] = {
      {"E[3Cx", "   x"},
      {"E[Cx", " x"},
      {"E[0Cx", "x"},
      {"aE[12;1Hb", "a\nb"},
      {"aE[12;5Hb", "ab"},
      {"E[?25lE[38;5;214mtext", "text"},
      {"E]0;titleGtext", "text"},
      {"a\r\nb", "a\nb"},
      {"a\rb", "a\rb"},
      {"xE[3", "xE[3"},
      {"", ""},
      {"plain text\n", "plain text\n"},
      // the console is 250 columns wide, and a count past 64 bits is 1
      {"E[251Cx", std::string(250, ' ') + "x"},
      {"E[99999999999999999999Cx", " x"},
      {"E[00000000000000000000000007Cx", "       x"},
      // an OSC runs to the next BEL, over lines and other sequences; without one it stays
      {"aE]0;t\nE[1mGb", "ab"},
      {"aE]0;title", "aE]0;title"},
      {"E]E[2CG", ""},
      {"E=E>x", "x"},
      {"E(Bx", "E(Bx"},
      // what a removed sequence leaves behind meets again
      {"a\rE[m\nb", "a\nb"},
      {"a\rE[2;1Hb", "a\nb"},
      {"a\rE[0C\nb", "a\nb"},
      {"E[1E[0C;1Hx", "\nx"},
      {"E[1E[0C2Cx", "x"},
      {"EE[0C]tGx", "x"},
      {"E[1E[2Cm", "E[1  m"},
      {"\r\r\n", "\r\n"},
      {"E[5;1;1Hx", "x"},
      {"E[;1Hx", "x"},
  };
  for (const auto& c : cases) {
    const std::string in = bytes(c.in);
    EXPECT_EQ(Clean(in), bytes(c.want)) << "input: " << c.in;
    EXPECT_EQ(Clean(in), cleanByPatterns(in)) << "input: " << c.in;
  }
}

// Random mixes of the pieces that sequences are made of, cut anywhere, against the passes.
TEST(Clean, EqualsThePatternPasses) {
  static const std::vector<std::string> pieces = {
      "\x1b", "\x1b", "\x1b", "[", "[", "]", "0", "1", "2", "5", "9", "250", "251", "0000",
      "99999999999999999999", ";", ";", ";1", "?", "C", "C", "H", "H", "m", "K", "l", "x", "\x07",
      "\r", "\r", "\n", "=", ">", "a b", "\xc3\xa9", "\xff", std::string(1, '\0'),
      // whole and half sequences, so that they meet and nest often
      "\x1b[", "\x1b[", "\x1b]", "\x1b[0C", "\x1b[0C", "\x1b[2C", "\x1b[1;1H", "1;1H", "\x1b[m"};
  std::mt19937 random{20240611};
  std::uniform_int_distribution<std::size_t> pick{0, pieces.size() - 1};
  std::uniform_int_distribution<int> length{0, 40};
  for (int round = 0; round < 200000; ++round) {
    std::string s;
    for (int n = length(random); n > 0; --n)
      s += pieces[pick(random)];
    const std::size_t from = std::uniform_int_distribution<std::size_t>{0, s.size()}(random);
    const std::size_t to = std::uniform_int_distribution<std::size_t>{from, s.size()}(random);
    const std::string cut = s.substr(from, to - from);
    ASSERT_EQ(Clean(cut), cleanByPatterns(cut)) << "round " << round;
    ASSERT_EQ(Clean(s), cleanByPatterns(s)) << "round " << round;
  }
}

}  // namespace
}  // namespace recomp::term
