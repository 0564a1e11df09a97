// The figures the progress screen and the per-build log show.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace recomp::port {

// "45s", "1m0s", "1h2m3s": whole seconds, leading zero units left out.
std::string formatDuration(std::chrono::nanoseconds elapsed);

// One bar over the whole build. The sources take its first `sourcesShare`, an equal part each:
// the first half of a source's part is its download (by bytes), the second its unpacking (by
// files). The setup's steps take the rest, (step - 1) / steps of it once a step line was seen,
// with no upper limit.
inline constexpr double sourcesShare = 0.10;

// Where a build stands before its setup's step lines.
struct BuildPosition {
  std::size_t sources = 1;  // how many sources the build puts in place
  std::size_t source = 0;   // the number of the one being put in place, from 1; 0 before
  double sourceDone = 0;    // how much of that one is done (downloadDone, unpackDone)
  bool setupStarted = false;
};

// A source's part done after `received` of `total` bytes (0 while the size is unknown), and
// after `written` of `files` files.
double downloadDone(std::uint64_t received, std::uint64_t total);
double unpackDone(std::size_t written, std::size_t files);

// The bar's share of its track, never below 0.02 (a bar that shows it has begun). A step line
// counts whatever the position says: only the setup prints them.
double progressFraction(const BuildPosition& at, std::int64_t step, std::int64_t steps);

}  // namespace recomp::port
