// The wake line rings only while a loop holds it open, from any thread.
#include "gfx/wake_line.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace recomp::gfx {
namespace {

TEST(WakeLine, RingsOnlyWhileOpen) {
  WakeLine line;
  int rings = 0;
  line.wake();  // before the loop: nothing to wake
  {
    const WakeLine::Connection open = line.open([&] { ++rings; });
    line.wake();
    line.wake();
    EXPECT_EQ(rings, 2);
  }
  line.wake();  // the loop has ended
  EXPECT_EQ(rings, 2);
}

TEST(WakeLine, AMovedConnectionKeepsTheLineOpenUntilItGoes) {
  WakeLine line;
  int rings = 0;
  WakeLine::Connection kept;
  {
    WakeLine::Connection first = line.open([&] { ++rings; });
    kept = std::move(first);
  }
  line.wake();
  EXPECT_EQ(rings, 1);
  kept = WakeLine::Connection{};
  line.wake();
  EXPECT_EQ(rings, 1);
}

TEST(WakeLine, WakesFromOtherThreadsUntilClosed) {
  WakeLine line;
  std::atomic<int> rings{0};
  WakeLine::Connection open = line.open([&] { ++rings; });
  std::thread waker{[&] {
    for (int i = 0; i < 1000; ++i)
      line.wake();
  }};
  waker.join();
  EXPECT_EQ(rings, 1000);
  open = WakeLine::Connection{};
  std::thread late{[&] { line.wake(); }};
  late.join();
  EXPECT_EQ(rings, 1000);
}

}  // namespace
}  // namespace recomp::gfx
