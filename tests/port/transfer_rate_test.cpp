#include "port/transfer_rate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace recomp::port {
namespace {

using namespace std::chrono_literals;
using Clock = TransferRate::Clock;

TEST(TransferRate, NothingUntilHalfASecondIsCovered) {
  TransferRate rate;
  const Clock::time_point t0{};
  EXPECT_EQ(rate.perSecond(), std::nullopt);
  rate.add(t0, 0);
  EXPECT_EQ(rate.perSecond(), std::nullopt);
  rate.add(t0 + 250ms, 1'000'000);
  EXPECT_EQ(rate.perSecond(), std::nullopt);
  rate.add(t0 + 500ms, 2'000'000);
  EXPECT_DOUBLE_EQ(rate.perSecond().value_or(-1), 4'000'000.0);
}

// A line that was fast for ten seconds and then slowed down: after three seconds of the slow
// part, only the slow part counts.
TEST(TransferRate, AveragesTheLastSecondsOnly) {
  TransferRate rate;
  const Clock::time_point t0{};
  std::uint64_t bytes = 0;
  auto at = t0;
  for (int i = 0; i < 40; ++i) {  // 10 MB/s
    at += 250ms;
    bytes += 2'500'000;
    rate.add(at, bytes);
  }
  EXPECT_DOUBLE_EQ(rate.perSecond().value_or(-1), 10'000'000.0);
  for (int i = 0; i < 6; ++i) {  // then 1 MB/s for 1.5 s: a mixture
    at += 250ms;
    bytes += 250'000;
    rate.add(at, bytes);
  }
  EXPECT_GT(rate.perSecond().value_or(-1), 1'000'000.0);
  EXPECT_LT(rate.perSecond().value_or(-1), 10'000'000.0);
  for (int i = 0; i < 6; ++i) {  // 3 s of the slow part in all
    at += 250ms;
    bytes += 250'000;
    rate.add(at, bytes);
  }
  EXPECT_DOUBLE_EQ(rate.perSecond().value_or(-1), 1'000'000.0);
}

TEST(TransferRate, AStallBringsItToZero) {
  TransferRate rate;
  const Clock::time_point t0{};
  rate.add(t0, 0);
  rate.add(t0 + 1s, 5'000'000);
  for (auto at = t0 + 1s; at <= t0 + 5s; at += 500ms)
    rate.add(at, 5'000'000);
  EXPECT_DOUBLE_EQ(rate.perSecond().value_or(-1), 0.0);
}

}  // namespace
}  // namespace recomp::port
