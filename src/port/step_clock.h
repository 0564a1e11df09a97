// How long each step of the running setup takes, from the times its step lines were seen.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace recomp::port {

class StepClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  // A step line of step `step` of `steps` was seen at `now`: the step before it ends there. A
  // step met again (a line repeated, a step done over) adds the new stretch to its time.
  void seen(std::int64_t step, std::int64_t steps, time_point now);

  // The whole time the current step has run by `now`; 0 before the first step line.
  std::chrono::milliseconds inStep(time_point now) const;

  // Each step's time by `now`, step 1 first, as many as the last step line counts; empty
  // before a step line, or when that count is over maxTimedSteps. Time spent in a step numbered
  // outside the count is left out.
  std::vector<std::chrono::milliseconds> durations(time_point now) const;

 private:
  std::chrono::milliseconds running(time_point now) const;

  std::vector<std::chrono::milliseconds> spent_;  // the closed stretches, by step number - 1
  std::int64_t step_ = 0;
  std::int64_t steps_ = 0;
  time_point since_{};  // when the current stretch began
};

}  // namespace recomp::port
