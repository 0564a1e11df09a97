/*
 * Turns counts of bytes, files and steps into one bar's fraction, and a time span into short text.
 * Source progress moves the bar until a step count arrives, which then decides alone.
 */
#include "port/progress.h"

#include <fmt/format.h>

#include <algorithm>

namespace recomp::port {
namespace {

// The download's part of one source's share; the unpacking has the rest.
constexpr double downloadPart = 0.5;

// A whole of 0 gives 0 instead of a division by zero, and a count past the whole stays at 1.
double ratio(double done, double whole) {
  return whole > 0 ? std::clamp(done / whole, 0.0, 1.0) : 0;
}

}  // namespace

std::string formatDuration(std::chrono::nanoseconds elapsed) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  if (seconds < 0) seconds = 0;
  const auto h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  if (h > 0) return fmt::format("{}h{}m{}s", h, m, s);
  if (m > 0) return fmt::format("{}m{}s", m, s);
  return fmt::format("{}s", s);
}

double downloadDone(std::uint64_t received, std::uint64_t total) {
  return downloadPart * ratio(static_cast<double>(received), static_cast<double>(total));
}

double unpackDone(std::size_t written, std::size_t files) {
  // An archive without files is unpacked as soon as it is opened.
  const double share =
      files > 0 ? ratio(static_cast<double>(written), static_cast<double>(files)) : 1;
  // With 3 of 4 files written this is 0.5 + 0.5 * 0.75 = 0.875.
  return downloadPart + (1 - downloadPart) * share;
}

double progressFraction(const BuildPosition& at, std::int64_t step, std::int64_t steps) {
  double share = sourcesShare;
  if (steps > 0) {
    // Step 3 of 4 has two steps behind it: 0.1 + 0.9 * 2 / 4 = 0.55.
    share += (1 - sourcesShare) * static_cast<double>(step - 1) / static_cast<double>(steps);
  } else if (!at.setupStarted && at.sources > 0) {
    // `source` is unsigned, so 0 must not be decremented. Source 2 of 4, half done, gives 0.1 *
    // 1.5 / 4 = 0.0375.
    const double before = at.source > 0 ? static_cast<double>(at.source - 1) : 0;
    share *= std::min(
        1.0, (before + std::clamp(at.sourceDone, 0.0, 1.0)) / static_cast<double>(at.sources));
  }
  return std::max(0.02, share);
}

}  // namespace recomp::port
