// The progress screen's estimate of the time a setup has left, from how long each step took in
// the last successful build on this computer.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace recomp::port {

// Whole minutes left, rounded up (so never 0, and "about 1 minute" for the last seconds), while
// step `step` of `steps` has run `inStep` so far. `last` holds the last build's time per step,
// step 1 first. Nothing while the setup is still in its first step, when the last build had
// another step count, when the step lies outside the count, or when the last build's times are
// used up (its last step already took longer this time). A step that takes longer than last
// time counts as about to end.
std::optional<std::int64_t> minutesLeft(std::span<const std::chrono::milliseconds> last,
                                        std::int64_t step, std::int64_t steps,
                                        std::chrono::milliseconds inStep);

// "about 1 minute left", "about 7 minutes left".
std::string timeLeftText(std::int64_t minutes);

}  // namespace recomp::port
