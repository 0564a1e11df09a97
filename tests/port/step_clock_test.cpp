#include "port/step_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "port/step_times.h"

namespace recomp::port {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

const StepClock::time_point t0{};

TEST(StepClock, EachStepRunsFromItsLineToTheNextAndTheLastToTheEnd) {
  StepClock c;
  EXPECT_TRUE(c.durations(t0).empty());  // no step line yet
  EXPECT_EQ(c.inStep(t0 + minutes{1}), milliseconds{0});
  c.seen(1, 3, t0 + minutes{1});  // the time before the first step line is no step's
  c.seen(2, 3, t0 + minutes{3});
  EXPECT_EQ(c.inStep(t0 + minutes{4}), minutes{1});
  c.seen(3, 3, t0 + minutes{8});
  EXPECT_EQ(c.durations(t0 + minutes{9}),
            (std::vector<milliseconds>{minutes{2}, minutes{5}, minutes{1}}));
}

TEST(StepClock, RepeatedSkippedAndStrayStepsKeepTheTimesTrue) {
  StepClock c;
  c.seen(1, 4, t0);
  c.seen(1, 4, t0 + minutes{1});  // the same line again: still step 1
  EXPECT_EQ(c.inStep(t0 + minutes{2}), minutes{2});
  c.seen(3, 4, t0 + minutes{2});  // step 2 never announced
  c.seen(9, 4, t0 + minutes{3});  // outside the count: its time is no step's
  c.seen(1, 4, t0 + minutes{5});  // done over: step 1 runs again
  EXPECT_EQ(c.durations(t0 + minutes{6}),
            (std::vector<milliseconds>{minutes{3}, milliseconds{0}, minutes{1}, milliseconds{0}}));
}

TEST(StepClock, TheLastLinesCountDecidesAndTooManyStepsAreNotKept) {
  StepClock c;
  c.seen(1, 5, t0);
  c.seen(2, 2, t0 + minutes{1});
  EXPECT_EQ(c.durations(t0 + minutes{3}), (std::vector<milliseconds>{minutes{1}, minutes{2}}));
  const auto many = static_cast<std::int64_t>(maxTimedSteps) + 1;
  c.seen(many, many, t0 + minutes{4});
  EXPECT_TRUE(c.durations(t0 + minutes{5}).empty());
}

}  // namespace
}  // namespace recomp::port
