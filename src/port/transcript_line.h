// What one transcript line keeps. A failing compiler command can fill a single line with tens
// of kilobytes; the window shows a line shortened in the middle, and the end of a build looks
// for the setup's "Setup stopped:" in it, so a bounded line keeps its two ends and that text.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace recomp::port {

// The text before the reason a failed setup gives.
inline constexpr std::string_view stopMarker = "Setup stopped:";
// What stands for the code points that a bounded line leaves out. It cannot be part of a
// stopMarker, so leaving text out never makes or hides one.
inline constexpr std::string_view gapMarker = " \u2026 ";

struct LineBound {
  // Code points kept at each end; at least stopMarker.size() - 1, so that the end of a line
  // that is still growing keeps every start of a stop marker that more text may finish.
  std::size_t ends = 1000;
  std::size_t afterStop = 500;  // code points kept after the line's first stopMarker
};

// Bounds the valid UTF-8 `line` in place. It keeps the first and the last `ends` code points
// and the line's first stopMarker with the `afterStop` code points after it; each run of
// code points that none of these holds becomes one gapMarker. A line of at most 2 * `ends`
// code points is left as it is.
//
// Bounding a line and then adding to it ends the same as adding first:
// bound(bound(a) + b) == bound(a + b) (with `ends` as LineBound asks). So a line that grows piece
// by piece may be bounded after every piece and ends exactly as when bounded once whole, however it
// was cut.
void boundLine(std::string& line, LineBound bound = {});

// The most bytes that a bounded line holds.
constexpr std::size_t maxBoundedBytes(LineBound bound) {
  return 4 * (2 * bound.ends + bound.afterStop) + stopMarker.size() + 2 * gapMarker.size();
}

// The newest `count` lines of the transcript that hold more than white space, oldest first,
// with trailing spaces removed.
std::vector<std::string> outputTail(const std::deque<std::string>& lines, std::size_t count);

}  // namespace recomp::port
