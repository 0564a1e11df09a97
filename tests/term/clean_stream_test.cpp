#include "term/clean_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "support/random_cuts.h"
#include "term/clean.h"

namespace recomp::term {
namespace {

// What each feed returns for `blocks`, then what finish returns.
std::vector<std::string> pieces(const std::vector<std::string>& blocks) {
  // A new stream each time, so nothing held carries over. The result has one entry more than there
  // are blocks.
  CleanStream stream;
  std::vector<std::string> out;
  out.reserve(blocks.size() + 1);
  for (const auto& block : blocks)
    out.push_back(stream.feed(block));
  out.push_back(stream.finish());
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const auto& part : parts)
    all += part;
  return all;
}

// The characters of `parts` decoded one part at a time, as the transcript reads them.
std::u32string decodedPartByPart(const std::vector<std::string>& parts) {
  std::u32string chars;
  for (const auto& part : parts)
    for (std::size_t pos = 0; pos < part.size();)
      chars += nextCodePoint(part, pos);
  return chars;
}

TEST(CleanStream, HoldsWhatACutLeavesUnfinished) {
  const std::string longOsc = "\x1b]" + std::string(cleanHoldLimit + 10, 'x');
  const std::string shortOsc = "\x1b]" + std::string(cleanHoldLimit - 10, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> want;  // each feed's result, then finish's
  };
  const Case cases[] = {
      {"CR | LF", {"line\r", "\nnext"}, {"line", "\nnext", ""}},
      {"a lone CR goes on with the next block", {"50%\r", "75%\n"}, {"50%", "\r75%\n", ""}},
      {"CR | erase and LF", {"a\r", "\x1b[K\nb"}, {"a", "\nb", ""}},
      {"CR and erase | LF", {"a\r\x1b[K", "\nb"}, {"a", "\nb", ""}},
      {"CR and no cursor move | LF", {"a\r\x1b[0C", "\nb"}, {"a", "\nb", ""}},
      {"CR | line start", {"a\r", "\x1b[5;1Hb"}, {"a", "\nb", ""}},
      {"colour cut in its parameters", {"ab\x1b[3", "8;5;214mcd"}, {"ab", "cd", ""}},
      {"an ESC that meets a bracket once a zero move goes",
       {"x\x1b\x1b[0C", "[Ky"},
       {"x", "y", ""}},
      {"a line start cut after its ;", {"a\x1b[12;", "1Hb"}, {"a", "\nb", ""}},
      {"keypad mode cut after ESC", {"a\x1b", "=b"}, {"a", "b", ""}},
      {"OSC across line ends",
       {"a\x1b]0;t\nmore\n",
        "line\x07"
        "b"},
       {"a", "b", ""}},
      {"OSC cut before its BEL",
       {"a\x1b]0;title",
        "\x07"
        "b"},
       {"a", "b", ""}},
      {"a finished OSC after a CR keeps the CR held", {"a\r\x1b]0;t\x07", "\n"}, {"a", "\n", ""}},
      {"a sequence that stays text goes out", {"a\x1b[3!", "b"}, {"a\x1b[3!", "b", ""}},
      {"a lone ESC goes out once its next byte is there",
       {"a\x1b"
        "b"},
       {"a\x1b"
        "b",
        ""}},
      {"an unfinished sequence at the end goes through", {"x\x1b[3"}, {"x", "\x1b[3"}},
      {"an open OSC at the end goes through", {"t\x1b]0;no bel"}, {"t", "\x1b]0;no bel"}},
      {"a CR at the end goes through", {"a\r"}, {"a", "\r"}},
      {"half a character at the end goes through", {"a\xe2\x82"}, {"a", "\xe2\x82"}},
      {"a byte that starts no character is not held", {"a\xff", "b"}, {"a\xff", "b", ""}},
      {"an open OSC within the bound waits for its BEL",
       {shortOsc,
        "\x07"
        "b"},
       {"", "b", ""}},
      {"past the bound an open OSC is text",
       {longOsc,
        "\x07"
        "b"},
       {longOsc,
        "\x07"
        "b",
        ""}},
      {"past the bound a cut sequence after it is still held",
       {longOsc + "\x1b[3", "1mz"},
       {longOsc, "z", ""}},
      {"past the bound anything else goes as it stands",
       {"\x1b[" + std::string(cleanHoldLimit + 10, ';'), "m"},
       {"\x1b[" + std::string(cleanHoldLimit + 10, ';'), "m", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pieces(c.blocks), c.want);
  }
}

TEST(CleanStream, ASequenceCutAtEveryByteIsStillRecognised) {
  struct Sequence {
    std::string bytes, cleaned;
  };
  const Sequence sequences[] = {
      {"\x1b[38;5;214m", ""},
      {"\x1b]0;title\x07", ""},
      {"\x1b[12C", std::string(12, ' ')},
      {"\x1b[3;1H", "\n"},
      {"\x1b[?25l", ""},
      {"\r\n", "\n"},
      {"\r\x1b[K\n", "\n"},
      {"\x1b>", ""},
  };
  for (const auto& s : sequences) {
    // Both blocks get at least one byte of the sequence. "\x1b[12C" cut at 3 arrives as "ab\x1b[1"
    // and "2Ccd", and gives "ab", then 12 spaces and "cd".
    for (std::size_t at = 1; at < s.bytes.size(); ++at) {
      SCOPED_TRACE(testing::PrintToString(s.bytes) + " cut at " + std::to_string(at));
      const auto got = pieces({"ab" + s.bytes.substr(0, at), s.bytes.substr(at) + "cd"});
      // The last entry is empty because nothing may still be held once the sequence is complete.
      EXPECT_EQ(got, (std::vector<std::string>{"ab", s.cleaned + "cd", ""}));
    }
  }
}

TEST(CleanStream, ACharacterCutAtEveryByteIsWholeInOnePiece) {
  const std::string characters[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
  for (const auto& character : characters) {
    for (std::size_t at = 1; at < character.size(); ++at) {
      SCOPED_TRACE(testing::PrintToString(character) + " cut at " + std::to_string(at));
      // The first feed must give only "a": with "\xe2\x82\xac" cut at 2, two bytes wait for the
      // third.
      const auto got = pieces({"a" + character.substr(0, at), character.substr(at) + "b"});
      EXPECT_EQ(got, (std::vector<std::string>{"a", character + "b", ""}));
    }
  }
  // A sequence between the bytes of a character goes, and the character still comes whole.
  EXPECT_EQ(pieces({"\xe2\x1b[1m\x82", "\xac"}),
            (std::vector<std::string>{"", "\xe2\x82\xac", ""}));
}

// Console output as a setup prints it: coloured lines, redraws, titles, cursor moves.
std::string consoleOutput(std::mt19937& random, std::size_t lines) {
  static const char* const parts[] = {
      "\x1b[38;5;214m",
      "\x1b[0m",
      "\x1b[1;31m",
      "\x1b[m",
      "\x1b[32m",
      "\x1b[?25l",
      "\x1b[?25h",
      "\x1b]0;Building\x07",
      "\x1b[5C",
      "\x1b[0C",
      "\x1b[C",
      "\x1b[12;1H",
      "\x1b[K",
      "\x1b[2J",
      "\x1b=",
      "\x1b>",
      "50%\r",
      "\r\x1b[K",
      "é",
      "€ ",
      "😀",
      "[3/12] ",
      "building ",
      "src/main.c ",
      "warning: ",
      "\t",
      "\r\n",
      "\n",
  };
  // Both ends of the distribution are included, hence the - 1.
  std::uniform_int_distribution<std::size_t> pick{0, std::size(parts) - 1};
  std::uniform_int_distribution<int> perLine{1, 12};
  std::string s;
  for (std::size_t line = 0; line < lines; ++line) {
    for (int n = perLine(random); n > 0; --n)
      s += parts[pick(random)];
    // About one line in three ends in CR LF. Parts can hold line ends too, so `lines` is a lower
    // bound.
    s += random() % 3 == 0 ? "\r\n" : "\n";
  }
  return s;
}

// Bytes from a small alphabet of the ones that matter, and pieces of UTF-8 characters.
std::string byteSoup(std::mt19937& random, std::size_t size) {
  static const char* const parts[] = {
      "\x1b",
      "[",
      "]",
      ";",
      "?",
      "0",
      "1",
      "5",
      "C",
      "H",
      "K",
      "m",
      "=",
      ">",
      "\x07",
      "\r",
      "\n",
      "\xc3",
      "\xa9",
      "\xe2",
      "\x82",
      "\xac",
      "\xf0",
      "\x9f",
      "é",
      "€",
      "a",
      "\xf0\x9f\x98\x80",
      "\xe2\x82\xac",
  };
  std::uniform_int_distribution<std::size_t> pick{0, std::size(parts) - 1};
  std::string s;
  // `size` is a minimum: the last part can add up to three bytes more, and 0 gives an empty
  // string.
  while (s.size() < size)
    s += parts[pick(random)];
  return s;
}

using test::cutRandomly;

void expectSameAsWhole(const std::string& output, const std::vector<std::string>& blocks) {
  const auto parts = pieces(blocks);
  const std::string whole = Clean(output);
  ASSERT_EQ(joined(parts), whole) << testing::PrintToString(output);
  std::u32string chars;
  for (std::size_t pos = 0; pos < whole.size();)
    chars += nextCodePoint(whole, pos);
  ASSERT_EQ(decodedPartByPart(parts), chars) << testing::PrintToString(output);
}

TEST(CleanStream, AnyCutOfConsoleOutputCleansAsTheWhole) {
  // The seed is fixed, so a failure comes back on the next run of the same build.
  std::mt19937 random{20240611};
  for (int run = 0; run < 60; ++run) {
    const std::string output = consoleOutput(random, 400);
    for (int cut = 0; cut < 4; ++cut)
      expectSameAsWhole(output, cutRandomly(random, output));
  }
}

TEST(CleanStream, AnyCutOfByteSoupCleansAsTheWhole) {
  std::mt19937 random{7};
  for (int run = 0; run < 4000; ++run) {
    // Lengths asked for run from 0 to 599, so empty output is covered as well.
    const std::string output = byteSoup(random, random() % 600);
    expectSameAsWhole(output, cutRandomly(random, output));
    // Bytes one at a time: every position is a cut.
    if (run % 10 == 0) {
      // This happens in 400 of the 4000 runs, and no sequence or multi-byte character arrives in
      // one block.
      std::vector<std::string> bytes;
      for (char c : output)
        bytes.emplace_back(1, c);
      expectSameAsWhole(output, bytes);
    }
  }
}

}  // namespace
}  // namespace recomp::term
