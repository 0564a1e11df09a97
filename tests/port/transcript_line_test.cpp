/*
 * Tests the shortening of long transcript lines and the choice of the last output lines. boundLine
 * keeps a number of code points at each end and the first stop marker with some text after it, and
 * puts a gap marker where something was left out. Fixed cases pin the cuts, and random text checks
 * that a line bounded again and again as it grows ends up the same as one bounded once. outputTail
 * is checked separately on blank and numbered lines.
 */
#include "port/transcript_line.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace recomp::port {
namespace {

std::string bounded(std::string line, LineBound bound) {
  boundLine(line, bound);
  return line;
}

TEST(BoundLine, KeepsTheEndsAndTheFirstStopText) {
  // Four code points at each end, three after the stop marker.
  constexpr LineBound small{4, 3};
  struct Case {
    const char* name;
    std::string line, want;
  };
  // With these bounds "abcd0123Setup stopped:xyz0123456789wxyz" keeps "abcd", the marker with
  // "xyz", and "wxyz", with a gap marker at both cuts. Where the kept parts touch or overlap, no
  // gap marker goes between them.
  const Case cases[] = {
      {"empty", "", ""},
      {"twice the ends stays whole", "abcdwxyz", "abcdwxyz"},
      {"one more code point is left out", "abcdXwxyz", "abcd \u2026 wxyz"},
      {"a long middle", "abcd0123456789wxyz", "abcd \u2026 wxyz"},
      {"cut between code points", "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9\u03ba",
       "\u03b1\u03b2\u03b3\u03b4 \u2026 \u03b7\u03b8\u03b9\u03ba"},
      {"four-byte code points", "\U0001F600abc\U0001F601XY\U0001F602xyz\U0001F603",
       "\U0001F600abc \u2026 xyz\U0001F603"},
      {"a stop text in the middle", "abcd0123Setup stopped:xyz0123456789wxyz",
       "abcd \u2026 Setup stopped:xyz \u2026 wxyz"},
      {"a stop text from the head on", "abSetup stopped:xyz0123456789wxyz",
       "abSetup stopped:xyz \u2026 wxyz"},
      {"a stop text into the tail", "abcd0123Setup stopped:xywxyz",
       "abcd \u2026 Setup stopped:xywxyz"},
      {"a stop text that meets the tail", "abcd0123Setup stopped:xyzwxyz",
       "abcd \u2026 Setup stopped:xyzwxyz"},
      {"only the first stop text", "abcd01Setup stopped:one 0123 Setup stopped:two 0123 wxyz",
       "abcd \u2026 Setup stopped:one \u2026 wxyz"},
      {"a stop text in the tail", "abcd0123456789Setup stopped:", "abcd \u2026 Setup stopped:"},
      {"a cut stop marker is no stop marker", "abcdSetup stop0123456789ped:wxyz",
       "abcd \u2026 wxyz"},
      {"the gap marker is text like any", "abcd \u2026 wxyz", "abcd \u2026 wxyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bounded(c.line, small), c.want);
  }
}

TEST(BoundLine, TheDefaultKeepsAThousandCodePointsAtEachEnd) {
  std::string line;
  // The text is plain ASCII, so the byte positions used below are also code point counts.
  for (int i = 0; line.size() < 20000; ++i)
    line += "-I/deps/lib" + std::to_string(i) + " ";
  const std::string whole = line;
  boundLine(line);
  EXPECT_EQ(line, whole.substr(0, 1000) + " \u2026 " + whole.substr(whole.size() - 1000));
  EXPECT_LE(line.size(), maxBoundedBytes(LineBound{}));
  // Exactly twice the 1000 kept at each end, so nothing is left out.
  const std::string edge = whole.substr(0, 2000);
  EXPECT_EQ(bounded(edge, {}), edge);
}

// Text made of pieces that make and break stop markers, gap markers and multi-byte code
// points, so that cuts fall everywhere near them.
std::string randomText(std::mt19937& rng, std::size_t pieces) {
  // Some pieces are fragments that can join into a whole stop marker, such as "Setup", " st",
  // "opped" and ":".
  static const std::vector<std::string> from = {
      "a",     "b",   " ",     "\u00e9", "\u4e2d",         "\U0001F600", "\u2026", " \u2026 ",
      "Setup", " st", "opped", ":",      "Setup stopped:", "S",          "x"};
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i)
    text += from[rng() % from.size()];
  return text;
}

TEST(BoundLine, BoundingOnTheWayChangesNothing) {
  // A fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 rng(1216);
  for (int i = 0; i < 10000; ++i) {
    // The ends hold at least a stop marker short of its last character. A marker that has only
    // partly arrived therefore stays whole in the kept tail, and the next piece can complete it.
    const LineBound bound{stopMarker.size() - 1 + rng() % 12, rng() % 8};
    const std::string whole = randomText(rng, rng() % 80);
    // The line as it arrives in pieces, bounded after each.
    std::string grown;
    for (std::size_t at = 0; at < whole.size();) {
      std::size_t next = std::min(whole.size(), at + 1 + rng() % 12);
      // Bytes of the form 10xxxxxx continue a code point, so a cut in front of one moves on to the
      // next start.
      while (next < whole.size() && (static_cast<unsigned char>(whole[next]) & 0xc0) == 0x80)
        ++next;  // pieces of whole code points, as the transcript holds
      grown.append(whole, at, next - at);
      boundLine(grown, bound);
      at = next;
    }
    const std::string once = bounded(whole, bound);
    ASSERT_EQ(grown, once) << "ends " << bound.ends << " after stop " << bound.afterStop << " line "
                           << whole;
    // Bounding a bounded line must change nothing, although its gap markers count as ordinary
    // text.
    ASSERT_EQ(bounded(once, bound), once);
    ASSERT_LE(once.size(), maxBoundedBytes(bound));
  }
}

TEST(OutputTail, TheNewestNonBlankLinesOldestFirst) {
  std::deque<std::string> lines{"keep  ", "  leading kept   ", " \t ", ""};
  // Twenty more blank lines, beyond the limit of 12, show that blank lines do not use up the
  // count.
  for (int i = 0; i < 20; ++i)
    lines.emplace_back(i % 2 ? "" : "   ");
  EXPECT_EQ(outputTail(lines, 12), (std::vector<std::string>{"keep", "  leading kept"}));

  lines.clear();
  for (int i = 0; i < 30; ++i)
    lines.push_back(std::to_string(i));
  const auto tail = outputTail(lines, 12);
  ASSERT_EQ(tail.size(), 12u);
  EXPECT_EQ(tail.front(), "18");
  EXPECT_EQ(tail.back(), "29");
  EXPECT_TRUE(outputTail({}, 12).empty());
}

}  // namespace
}  // namespace recomp::port
