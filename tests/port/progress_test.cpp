/*
 * Checks that formatDuration drops fractions of a second and starts at the largest unit that is
 * not zero, so 60 seconds give "1m0s".
 */
#include "port/progress.h"

#include <gtest/gtest.h>

#include <chrono>

namespace recomp::port {
namespace {

TEST(FormatDuration, DurationsReadLikeGo) {
  using namespace std::chrono;
  EXPECT_EQ(formatDuration(milliseconds(999)), "0s");
  EXPECT_EQ(formatDuration(seconds(45)), "45s");
  EXPECT_EQ(formatDuration(seconds(60)), "1m0s");
  EXPECT_EQ(formatDuration(seconds(3723) + milliseconds(900)), "1h2m3s");
  EXPECT_EQ(formatDuration(hours(26)), "26h0m0s");
}

}  // namespace
}  // namespace recomp::port
