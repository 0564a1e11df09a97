// The figures the progress screen and the per-build log show.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace recomp::port {

// "45s", "1m0s", "1h2m3s": whole seconds, leading zero units left out.
std::string formatDuration(std::chrono::nanoseconds elapsed);

// The progress bar's share of its track: 0.02 before the first step and during step 1, then
// (step - 1) / steps, with no upper limit.
double progressFraction(std::int64_t step, std::int64_t steps);

}  // namespace recomp::port
