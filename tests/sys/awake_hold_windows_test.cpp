// The Windows hold as the thread's execution state sees it, through a stand-in for the call and
// for real.
#include "sys/awake_hold_windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace recomp::sys {
namespace {

TEST(AwakeHoldWindows, TheThreadAsksForTheSystemUntilTheHoldGoes) {
  std::vector<EXECUTION_STATE> calls;
  {
    auto hold = holdAwakeThrough([&](EXECUTION_STATE s) -> EXECUTION_STATE {
      calls.push_back(s);
      return ES_CONTINUOUS;  // the state before
    });
    ASSERT_TRUE(hold) << hold.error().message();
    EXPECT_EQ(calls, std::vector<EXECUTION_STATE>{ES_CONTINUOUS | ES_SYSTEM_REQUIRED});
    AwakeHold moved = std::move(*hold);
    hold->reset();  // a moved hold has nothing left to give up
    EXPECT_EQ(calls.size(), 1u);
  }
  EXPECT_EQ(calls,
            (std::vector<EXECUTION_STATE>{ES_CONTINUOUS | ES_SYSTEM_REQUIRED, ES_CONTINUOUS}));
}

TEST(AwakeHoldWindows, ARefusedCallIsAFailureAndNothingToGiveUp) {
  std::vector<EXECUTION_STATE> calls;
  auto hold = holdAwakeThrough([&](EXECUTION_STATE s) -> EXECUTION_STATE {
    calls.push_back(s);
    return 0;
  });
  EXPECT_FALSE(hold);
  EXPECT_EQ(calls.size(), 1u);
}

TEST(AwakeHoldWindows, TheSystemsOwnCallHoldsAndGivesUp) {
  auto hold = holdAwake("Night Run", "Building the recomp");
  ASSERT_TRUE(hold) << hold.error().message();
  hold->reset();
}

}  // namespace
}  // namespace recomp::sys
