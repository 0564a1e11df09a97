/*
 * Books the time between step lines to the step that was current. Each new line closes the stretch
 * since the one before it, while the stretch still open is stored nowhere and is added on whenever
 * a time is asked for.
 */
#include "port/step_clock.h"

#include <algorithm>

#include "port/step_times.h"

namespace recomp::port {
namespace {

bool timed(std::int64_t step) {
  return step >= 1 && step <= static_cast<std::int64_t>(maxTimedSteps);
}

}  // namespace

std::chrono::milliseconds StepClock::running(time_point now) const {
  return std::max(std::chrono::milliseconds{0},
                  std::chrono::duration_cast<std::chrono::milliseconds>(now - since_));
}

void StepClock::seen(std::int64_t step, std::int64_t steps, time_point now) {
  // The old step is booked before step_ and since_ are overwritten; a step outside the timed
  // range, such as the initial 0, is dropped.
  if (timed(step_)) {
    const auto at = static_cast<std::size_t>(step_ - 1);
    if (spent_.size() <= at) spent_.resize(at + 1);
    spent_[at] += running(now);
  }
  step_ = step;
  steps_ = steps;
  since_ = now;
}

std::chrono::milliseconds StepClock::inStep(time_point now) const {
  if (!timed(step_)) return std::chrono::milliseconds{0};
  const auto at = static_cast<std::size_t>(step_ - 1);
  return (at < spent_.size() ? spent_[at] : std::chrono::milliseconds{0}) + running(now);
}

std::vector<std::chrono::milliseconds> StepClock::durations(time_point now) const {
  if (!timed(steps_)) return {};
  std::vector<std::chrono::milliseconds> out(
      spent_.begin(), spent_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                           spent_.size(), static_cast<std::size_t>(steps_))));
  // With only steps 1 and 2 of 5 closed, two times are copied and three zeros added.
  out.resize(static_cast<std::size_t>(steps_));
  if (step_ >= 1 && step_ <= steps_) out[static_cast<std::size_t>(step_ - 1)] = inStep(now);
  return out;
}

}  // namespace recomp::port
