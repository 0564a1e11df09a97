// Cancel's minute counted by a real build: from the moment its setup started, on the clock the
// test holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "build_run_fixture.h"

namespace recomp::app {
namespace {

using QuestionBuild = test::BuildRunFixture;

TEST_F(QuestionBuild, CancelCountsTheMinuteFromTheSetupsStart) {
  const std::chrono::steady_clock::time_point base{std::chrono::hours{1}};
  std::atomic<int> secondsOn{600};  // the download took ten minutes
  a.clock = [&] { return base + std::chrono::seconds{secondsOn.load()}; };
  serveSetup("echo ready\nsleep 600\n");
  a.build();
  ASSERT_TRUE(waitForOutput("ready"));

  secondsOn += 60;
  a.askToCancel();
  EXPECT_EQ(a.question, std::nullopt) << "Cancel did not stop at once";
  EXPECT_EQ(a.scr, screenStart);
  a.waitForBuild();

  a.build();
  ASSERT_TRUE(waitForOutput("ready"));
  secondsOn += 61;
  a.askToCancel();
  EXPECT_EQ(a.question, Question::cancel);
  EXPECT_EQ(a.scr, screenWork);
  a.cancel();
}

}  // namespace
}  // namespace recomp::app
