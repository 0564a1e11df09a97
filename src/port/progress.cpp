#include "port/progress.h"

#include <fmt/format.h>

#include <algorithm>

namespace recomp::port {

std::string formatDuration(std::chrono::nanoseconds elapsed) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  if (seconds < 0) seconds = 0;
  const auto h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  if (h > 0) return fmt::format("{}h{}m{}s", h, m, s);
  if (m > 0) return fmt::format("{}m{}s", m, s);
  return fmt::format("{}s", s);
}

double progressFraction(std::int64_t step, std::int64_t steps, double fetched) {
  if (steps <= 0) return std::max(0.02, fetched);
  return std::max(0.02, static_cast<double>(step - 1) / static_cast<double>(steps));
}

}  // namespace recomp::port
