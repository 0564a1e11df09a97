/*
 * Checks the two calculations behind a build's progress display: a duration as text, and the
 * position in the build as a share of one bar. The positions are built with downloadDone and
 * unpackDone, so these helpers are tested together with progressFraction.
 */
#include "port/progress.h"

#include <gtest/gtest.h>

#include <chrono>

namespace recomp::port {
namespace {

// Parts of a second are cut off, not rounded: 999 ms is 0s. Once a larger unit appears the smaller
// ones stay, even at zero, and hours do not turn into days.
TEST(FormatDuration, DurationsReadLikeGo) {
  using namespace std::chrono;
  EXPECT_EQ(formatDuration(milliseconds(999)), "0s");
  EXPECT_EQ(formatDuration(seconds(45)), "45s");
  EXPECT_EQ(formatDuration(seconds(60)), "1m0s");
  EXPECT_EQ(formatDuration(seconds(3723) + milliseconds(900)), "1h2m3s");
  EXPECT_EQ(formatDuration(hours(26)), "26h0m0s");
}

// A build of two sources from its start to its last step, in order: the bar's share only grows,
// the sources filling the first tenth and the setup's steps the rest.
TEST(ProgressFraction, OneBarOverTheWholeBuildInItsOrder) {
  struct Case {
    const char* when;
    BuildPosition at;
    std::int64_t step, steps;
    double share;
  };
  // With two sources each has 0.05 of the bar, half for its download and half for its unpacking.
  // Unpacking 10 of 20 files of the first gives 0.025 + 0.0125 = 0.0375. Shares below 0.02 are
  // lifted to 0.02, so the bar is never quite empty. A setup step counts when it is over: step 4
  // of 11 has three behind it and gives 0.10 + 0.90 * 3 / 11.
  const Case cases[] = {
      {"started", {2, 0, 0, false}, 0, 0, 0.02},
      {"first source asked for", {2, 1, 0, false}, 0, 0, 0.02},
      {"first source half downloaded", {2, 1, downloadDone(4, 8), false}, 0, 0, 0.02},  // 0.0125
      {"first source downloaded", {2, 1, downloadDone(8, 8), false}, 0, 0, 0.025},
      {"first source half unpacked", {2, 1, unpackDone(10, 20), false}, 0, 0, 0.0375},
      {"first source in place", {2, 1, unpackDone(20, 20), false}, 0, 0, 0.05},
      {"second source asked for", {2, 2, 0, false}, 0, 0, 0.05},
      {"second source kept, unpacking", {2, 2, downloadDone(1, 1), false}, 0, 0, 0.075},
      {"second source in place", {2, 2, unpackDone(3, 3), false}, 0, 0, 0.10},
      {"setup started", {2, 2, 1, true}, 0, 0, 0.10},
      {"step 1 of 11", {2, 2, 1, true}, 1, 11, 0.10},
      {"step 4 of 11", {2, 2, 1, true}, 4, 11, 0.10 + 0.90 * 3 / 11},
      {"step 11 of 11", {2, 2, 1, true}, 11, 11, 0.10 + 0.90 * 10 / 11},
  };
  // Carries the share from row to row, so the rows must stay in the order of a build.
  double before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const double share = progressFraction(c.at, c.step, c.steps);
    EXPECT_NEAR(share, c.share, 1e-12);
    EXPECT_GE(share, before);
    before = share;
  }
}

TEST(ProgressFraction, EdgesOfThePosition) {
  struct Case {
    const char* when;
    BuildPosition at;
    std::int64_t step, steps;
    double share;
  };
  // An unknown size counts as nothing received, but an archive without files counts as fully
  // unpacked, or its source would never be complete. Bytes beyond the announced size are capped at
  // the download's half, here 0.05 of 0.10. Steps have no such cap: 14 of 11 gives about 1.16. A
  // step line counts even while the position says that the setup has not begun.
  const Case cases[] = {
      {"a download of unknown size", {1, 1, downloadDone(5, 0), false}, 0, 0, 0.02},
      {"an archive without files", {1, 1, unpackDone(0, 0), false}, 0, 0, 0.10},
      {"more received than announced", {1, 1, downloadDone(9, 8), false}, 0, 0, 0.05},
      {"a step line before the setup was marked", {1, 0, 0, false}, 4, 11, 0.10 + 0.90 * 3 / 11},
      {"a step beyond the count", {1, 1, 1, true}, 14, 11, 0.10 + 0.90 * 13 / 11},  // no limit
      {"step 1 of 100", {1, 1, 1, true}, 1, 100, 0.10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    EXPECT_NEAR(progressFraction(c.at, c.step, c.steps), c.share, 1e-12);
  }
}

}  // namespace
}  // namespace recomp::port
