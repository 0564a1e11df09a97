/*
 * Estimates the time left by taking what remains of the current step's former time and adding the
 * former times of the steps after it.
 */
#include "port/time_left.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <utility>

namespace recomp::port {

std::optional<std::int64_t> minutesLeft(std::span<const std::chrono::milliseconds> last,
                                        std::int64_t step, std::int64_t steps,
                                        std::chrono::milliseconds inStep) {
  using std::chrono::milliseconds;
  // These tests also make the index below valid; cmp_not_equal compares the unsigned size with the
  // signed count correctly.
  if (steps < 1 || std::cmp_not_equal(last.size(), steps) || step < 2 || step > steps) {
    return std::nullopt;
  }
  const auto current = static_cast<std::size_t>(step - 1);
  // With former times of 60, 30 and 50 s and step 2 running for 10 s, 20 + 50 = 70 s are left,
  // shown as 2 minutes.
  const milliseconds rest = std::max(milliseconds{0}, last[current] - inStep);
  const milliseconds later = std::accumulate(
      last.begin() + static_cast<std::ptrdiff_t>(current) + 1, last.end(), milliseconds{0});
  const milliseconds left = rest + later;
  if (left <= milliseconds{0}) return std::nullopt;
  return std::chrono::ceil<std::chrono::minutes>(left).count();
}

std::string timeLeftText(std::int64_t minutes) {
  return minutes == 1 ? std::string{"about 1 minute left"}
                      : fmt::format("about {} minutes left", minutes);
}

}  // namespace recomp::port
