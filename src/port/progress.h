// The figures the progress screen and the per-build log show.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace recomp::port {

// "45s", "1m0s", "1h2m3s": whole seconds, leading zero units left out.
std::string formatDuration(std::chrono::nanoseconds elapsed);

// The progress bar's share of its track: (step - 1) / steps once a step line was seen, with no
// upper limit; before that `fetched`, the share of the source being fetched that is done (0
// while unknown). Never below 0.02.
double progressFraction(std::int64_t step, std::int64_t steps, double fetched = 0);

}  // namespace recomp::port
