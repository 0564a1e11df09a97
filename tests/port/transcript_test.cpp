/*
 * Checks how build output, arriving in pieces of any size, becomes the lines on the screen. Text
 * gathers in an open last line; a carriage return discards what that line holds, and a line feed
 * completes it. Completing a line is also when it can set the current step. Long lines are
 * shortened to their ends and the text after a stop marker, and old lines are dropped, so memory
 * stays bounded. Test lines are built by compilerCommand, and reasonIn finds the stop reason in
 * the kept lines.
 */
#include "port/transcript.h"

#include <gtest/gtest.h>

#include <random>
#include <ranges>

#include "port/step_line.h"
#include "port/transcript_line.h"

namespace recomp::port {
namespace {

// What a transcript should hold after a case's calls. The defaults describe output without a step
// line: both numbers stay 0 and the step text keeps the "before" that the test puts there.
struct Expect {
  std::deque<std::string> lines;
  std::int64_t step = 0, steps = 0;
  std::string stepText = "before";
};

TEST(Transcript, SplitsOverwritesExpandsAndPicksStepLines) {
  struct Case {
    const char* name;
    std::vector<std::string> calls;
    Expect want;
  };
  // A line feed opens a new line, which is why most results end with an empty string. In the CR LF
  // case the carriage return has already discarded "line" when the line feed comes, so an empty
  // line is kept. A two-byte character cut between calls becomes two U+FFFD, since its halves are
  // judged separately.
  const Case cases[] = {
      {"tab", {"a\tb\n"}, {{"a    b", ""}}},
      {"progress", {"50%\r75%\r100%\n"}, {{"100%", ""}}},
      {"step with spaces",
       {"  [2/9]  Installing tools  \n"},
       {{"  [2/9]  Installing tools  ", ""}, 2, 9, "Installing tools"}},
      {"no text after the bracket", {"[2/9]\n"}, {{"[2/9]", ""}}},
      {"text right after the bracket", {"[2/9]x\n"}, {{"[2/9]x", ""}, 2, 9, "x"}},
      {"not a number", {"[a/9] x\n"}, {{"[a/9] x", ""}}},
      {"step above the count", {"[3/2] x\n"}, {{"[3/2] x", ""}, 3, 2, "x"}},
      {"saturating",
       {"[99999999999999999999/1] big\n"},
       {{"[99999999999999999999/1] big", ""}, INT64_MAX, 1, "big"}},
      {"takes effect at its LF",
       {"[4/9] Building", " now\n"},
       {{"[4/9] Building now", ""}, 4, 9, "Building now"}},
      {"not before", {"[4/9] Building"}, {{"[4/9] Building"}}},
      {"the newest step wins",
       {"[1/3] a\n[2/3] b\nplain\n"},
       {{"[1/3] a", "[2/3] b", "plain", ""}, 2, 3, "b"}},
      {"invalid byte",
       {"a\xff"
        "b\n"},
       {{"a\xef\xbf\xbd"
         "b",
         ""}}},
      {"cut sequence across calls", {"\xc3", "\xa9\n"}, {{"\xef\xbf\xbd\xef\xbf\xbd", ""}}},
      {"empty", {""}, {{""}}},
      {"control bytes stay",
       {"a\x1b"
        "b\x07\n"},
       {{"a\x1b"
         "b\x07",
         ""}}},
      {"CR LF", {"line\r\n"}, {{"", ""}}},
      {"step line with inner CR", {"junk\r[5/6] go\n"}, {{"[5/6] go", ""}, 5, 6, "go"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transcript a;
    a.stepText = "before";
    bool stepSeen = false;  // what the step clock is told
    for (const auto& s : c.calls)
      stepSeen |= a.add(s);
    // The step number can stand for "a step line was seen" because the step lines in these cases
    // all have a nonzero number.
    EXPECT_EQ(stepSeen, c.want.step != 0);
    EXPECT_EQ(a.lines, c.want.lines);
    EXPECT_EQ(a.step, c.want.step);
    EXPECT_EQ(a.steps, c.want.steps);
    EXPECT_EQ(a.stepText, c.want.stepText);
  }
}

TEST(Transcript, KeepsTheNewest5000Lines) {
  Transcript a;
  // This makes 5000 finished lines and an open one, 5001 in all, so the oldest has to go at once.
  a.add(std::string(5000, '\n'));
  EXPECT_EQ(a.lines.size(), 5000u);
  // The text completes the line that was open, and "open" then goes into the new one. That leaves
  // "x" second from the end.
  a.add("x\n");
  a.add("open");
  ASSERT_EQ(a.lines.size(), 5000u);
  EXPECT_EQ(a.lines[a.lines.size() - 2], "x");
  EXPECT_EQ(a.lines.back(), "open");
}

TEST(Transcript, StopTextIsTheNewestLinesFirstMarkerTrimmed) {
  const struct {
    const char* what;
    const char* output;
    const char* want;
  } cases[] = {
      {"none", "a\nb\n", ""},
      {"trimmed", "Setup stopped: \t no data \t\n", "no data"},
      {"newest line", "Setup stopped: one\nSetup stopped: two\nafter\n", "two"},
      {"first marker in the line", "Setup stopped: one Setup stopped: two\n",
       "one Setup stopped: two"},
      {"the open line", "Setup stopped: old\nSetup stopped: open", "open"},
      {"marker inside a line", "error: Setup stopped: cmake failed\n", "cmake failed"},
      {"nothing after it", "Setup stopped: old\nSetup stopped:\n", ""},
      {"overwritten by CR", "Setup stopped: gone\rplain\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Transcript t;
    t.add(c.output);
    // The newest line with the marker decides even when nothing follows it: in "nothing after it"
    // the result is empty and does not fall back to "old".
    EXPECT_EQ(t.stopText(), c.want);
  }
}

// A failing compiler command as a build prints it: `size` bytes of flags on one line.
std::string compilerCommand(std::size_t size) {
  std::string line = "FAILED: unit.cpp.o /usr/bin/c++";
  // The running number makes the flags differ, so text kept from the wrong part of a line does not
  // compare equal by chance.
  for (int i = 0; line.size() < size; ++i)
    line += " -I/home/user/port/deps/lib" + std::to_string(i);
  // The loop may overshoot, and a size below the 31 bytes of the opening text skips it; both are
  // cut to the exact size here.
  line.resize(size);
  return line;
}

// What the end of a build reads as the reason: the text after the first stop marker of the
// newest line that holds one.
std::string reasonIn(const std::deque<std::string>& lines) {
  // Going from the newest line back, the first hit is the answer. Unlike stopText(), this leaves
  // the space after the marker in place.
  for (const std::string& line : std::views::reverse(lines)) {
    if (auto at = line.find(stopMarker); at != std::string::npos)
      return line.substr(at + stopMarker.size());
  }
  return {};
}

TEST(Transcript, ALongLineKeepsItsEndsAndItsStopText) {
  const std::string before = compilerCommand(9000), after = compilerCommand(11000);
  struct Case {
    const char* name;
    std::string line, reason;
  };
  // The wanted reasons follow from the limits. In the middle, 500 bytes are kept after the marker;
  // " the compiler failed." takes 21 of them, which leaves 479 of the flags. At the start, the
  // marker and its text take 35 of the first 1000 bytes, which leaves 965.
  const Case cases[] = {
      {"stop text in the middle", before + "Setup stopped: the compiler failed." + after,
       " the compiler failed." + after.substr(0, 500 - 21)},
      {"stop text at the end", before + after + " Setup stopped: the compiler failed.",
       " the compiler failed."},
      {"stop text at the start", "Setup stopped: the compiler failed." + before + after,
       " the compiler failed." + (before + after).substr(0, 1000 - 35)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transcript a;
    // The line feed completes the long line, and "next" shows that the following line starts
    // clean.
    a.add(c.line + "\nnext");
    ASSERT_EQ(a.lines.size(), 2u);
    const std::string& kept = a.lines[0];
    EXPECT_LE(kept.size(), maxBoundedBytes(LineBound{}));
    EXPECT_EQ(kept.substr(0, 1000), c.line.substr(0, 1000));
    EXPECT_EQ(kept.substr(kept.size() - 1000), c.line.substr(c.line.size() - 1000));
    // The reason is the first 500 characters after the marker (or all of them up to the
    // kept end), then the line's end after a gap.
    const std::string reason = reasonIn(a.lines);
    EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason);
    EXPECT_EQ(a.lines[1], "next");
  }
}

TEST(Transcript, LinesTakeOneFormHoweverTheOutputIsCut) {
  // Long lines and short ones, overwritten ones, tabs, multi-byte text, a long step line and
  // stop texts, cut into pieces of every size at code point boundaries.
  std::string output = "[1/3] Configuring\n" + compilerCommand(5000) + "\n";
  output += "50%\r" + compilerCommand(30000) + "\r100%\n";
  output += "\t\u0416\u00e9 " + compilerCommand(3000) + " Setup stopped: " + compilerCommand(700) +
            "\u2026\U0001F600\n";
  output += "[2/3] " + compilerCommand(2500) + "\n";
  output +=
      compilerCommand(70000) + " Setup stopped: cmake exited with 1\nopen " + compilerCommand(4000);
  Transcript whole;
  whole.add(output);
  // The fixed seed gives the same cuts on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const std::size_t most : {1u, 7u, 300u, 4096u, 100000u}) {
    SCOPED_TRACE(most);
    Transcript cut;
    for (std::size_t at = 0; at < output.size();) {
      // The remainder is 0 to most - 1, so a piece has at least one byte and the loop moves on;
      // with most = 1 the output goes in byte by byte, apart from multi-byte characters.
      std::size_t next = std::min(output.size(), at + 1 + rng() % most);
      // Bytes of the form 10xxxxxx continue a character. U+0416 is D0 96, and 0x96 & 0xc0 is 0x80,
      // so a cut before 0x96 moves past it. A cut inside the character would give replacement
      // characters that the uncut run does not have.
      while (next < output.size() && (static_cast<unsigned char>(output[next]) & 0xc0) == 0x80)
        ++next;
      cut.add(std::string_view{output}.substr(at, next - at));
      at = next;
    }
    EXPECT_EQ(cut.lines, whole.lines);
    EXPECT_EQ(cut.step, whole.step);
    EXPECT_EQ(cut.stepText, whole.stepText);
  }
  EXPECT_EQ(whole.step, 2);
  EXPECT_EQ(whole.stepText.substr(0, 20), compilerCommand(20));
  // The marker stands 70000 bytes into its line and must survive the shortening; the open line
  // after it has none, and the earlier stop text is older.
  EXPECT_EQ(reasonIn(whole.lines), " cmake exited with 1");
}

TEST(Transcript, HoldsABoundedAmountWhateverTheLineLengths) {
  Transcript a;
  const std::string line = compilerCommand(50000) + "\n";
  for (int i = 0; i < 40; ++i) {
    for (std::size_t at = 0; at < line.size(); at += 4096)
      a.add(std::string_view{line}.substr(at, 4096));
  }
  a.add(compilerCommand(3 << 20));  // one call, no line end
  // The 40 finished lines and the open one.
  ASSERT_EQ(a.lines.size(), 41u);
  for (const std::string& kept : a.lines) {
    EXPECT_LE(kept.size(), maxBoundedBytes(LineBound{}));
    // A short string can still own a large buffer, so the capacity is checked as well as the size.
    EXPECT_LE(kept.capacity(), 2 * maxBoundedBytes(LineBound{}));
  }
}

}  // namespace
}  // namespace recomp::port
