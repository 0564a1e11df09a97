/*
 * Checks the estimate of a running build's remaining minutes, made from the step times of the last
 * build, and the words it is shown in. The estimate is what remains of the current step plus the
 * later steps, rounded up. It is withheld when the earlier times do not fit or nothing remains.
 */
#include "port/time_left.h"

#include <gtest/gtest.h>

#include <vector>

namespace recomp::port {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(TimeLeft, TheRestOfTheLastBuildsStepsRoundedUpToWholeMinutes) {
  // The last build: 2, 5, 3 and 10 minutes.
  const std::vector<milliseconds> last{minutes{2}, minutes{5}, minutes{3}, minutes{10}};
  struct Case {
    const char* what;
    std::int64_t step, steps;
    milliseconds inStep;
    std::optional<std::int64_t> want;
  };
  // At step 2 of 4, 90 seconds in, 3:30 of the 5 minutes remain; with 3 and 10 minutes to follow
  // that is 16:30, shown as 17. After 9 minutes the step counts as 0 rather than -4, which leaves
  // 13.
  const Case cases[] = {
      {"before the first step line", 0, 0, milliseconds{0}, std::nullopt},
      {"still in the first step", 1, 4, minutes{1}, std::nullopt},
      {"the second step just begun", 2, 4, milliseconds{0}, 18},
      {"a second into it: rounded up", 2, 4, seconds{1}, 18},
      {"a minute into it", 2, 4, minutes{1}, 17},
      {"half a minute past a whole one", 2, 4, seconds{90}, 17},
      {"longer than last time: the later steps stay", 2, 4, minutes{9}, 13},
      {"the last step", 4, 4, minutes{4}, 6},
      {"less than a minute left", 4, 4, seconds{9 * 60 + 59}, 1},
      {"the last step longer than last time", 4, 4, minutes{10}, std::nullopt},
      {"another step count than last time", 2, 5, milliseconds{0}, std::nullopt},
      {"a step beyond the count", 5, 4, milliseconds{0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(minutesLeft(last, c.step, c.steps, c.inStep), c.want);
  }
}

TEST(TimeLeft, NothingWithoutAnEarlierBuildOrWhenItsStepsTookNoTime) {
  EXPECT_EQ(minutesLeft({}, 2, 4, milliseconds{0}), std::nullopt);
  // The step count matches here, so the missing answer comes from the zero sum.
  const std::vector<milliseconds> instant(3, milliseconds{0});
  EXPECT_EQ(minutesLeft(instant, 2, 3, milliseconds{0}), std::nullopt);
}

TEST(TimeLeft, OneMinuteIsSingular) {
  EXPECT_EQ(timeLeftText(1), "about 1 minute left");
  EXPECT_EQ(timeLeftText(2), "about 2 minutes left");
  EXPECT_EQ(timeLeftText(41), "about 41 minutes left");
}

}  // namespace
}  // namespace recomp::port
