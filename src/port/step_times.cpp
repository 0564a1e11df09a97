/*
 * Writes step times as plain text lines, reads them back strictly, and names the file they belong
 * in. One bad line discards the whole file, so a caller gets every time or none.
 */
#include "port/step_times.h"

#include <algorithm>
#include <charconv>

#include "core/text.h"

namespace recomp::port {
namespace {

constexpr std::size_t maxDigits = 10;  // of maxStepTime

}  // namespace

std::string encodeStepTimes(std::span<const std::chrono::milliseconds> times) {
  if (times.size() > maxTimedSteps) return {};
  std::string out{stepTimesHeader};
  out += '\n';
  for (const auto t : times) {
    // Clamping keeps out minus signs and an eleventh digit, either of which would make
    // decodeStepTimes refuse the file.
    out += std::to_string(std::clamp(t, std::chrono::milliseconds{0}, maxStepTime).count());
    out += '\n';
  }
  return out;
}

std::vector<std::chrono::milliseconds> decodeStepTimes(std::string_view bytes) {
  // The prefix test comes first because substr throws when its start lies past the end; a header
  // with nothing after it yields "" and is refused too.
  if (bytes.size() > maxStepTimesFile || !bytes.starts_with(stepTimesHeader) ||
      bytes.substr(stepTimesHeader.size()).substr(0, 1) != "\n") {
    return {};
  }
  std::vector<std::chrono::milliseconds> times;
  for (std::string_view rest = bytes.substr(stepTimesHeader.size() + 1); !rest.empty();) {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return {};  // cut short
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const bool digits =
        !line.empty() && line.size() <= maxDigits && std::ranges::all_of(line, isAsciiDigit);
    if (!digits || times.size() == maxTimedSteps) return {};
    std::int64_t ms = 0;
    // The result needs no check, as one to ten digits always fit in 64 bits.
    std::from_chars(line.data(), line.data() + line.size(), ms);
    times.emplace_back(ms);
  }
  return times;
}

std::string stepTimesPath(std::string_view statePath) {
  constexpr std::string_view json = ".json";
  if (statePath.ends_with(json)) statePath.remove_suffix(json.size());
  return std::string{statePath} + "-steps.txt";
}

}  // namespace recomp::port
