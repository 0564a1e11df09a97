/*
 * Reads a step line from left to right with a single position that every part moves forward, and
 * gives nothing at the first part that does not fit.
 */
#include "port/step_line.h"

#include <limits>

#include "core/text.h"

namespace recomp::port {
namespace {

// Reads one or more digits at `pos`, saturating at the largest 64-bit value.
std::optional<std::int64_t> readNumber(std::string_view s, std::size_t& pos) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  const std::size_t begin = pos;
  std::int64_t value = 0;
  for (; pos < s.size() && isAsciiDigit(s[pos]); ++pos) {
    const int digit = s[pos] - '0';
    // Testing before multiplying avoids signed overflow: at 922337203685477580 a further 7 gives
    // exactly the maximum, while an 8 saturates. Once there, the value stays there whatever digits
    // follow.
    value = value > (max - digit) / 10 ? max : value * 10 + digit;
  }
  // No digit at all is a failure rather than 0, so "[/9] x" is refused.
  if (pos == begin) return std::nullopt;
  return value;
}

}  // namespace

std::string_view trimStepSpace(std::string_view line) {
  while (!line.empty() && isPatternSpace(line.front()))
    line.remove_prefix(1);
  while (!line.empty() && isPatternSpace(line.back()))
    line.remove_suffix(1);
  return line;
}

std::optional<StepLine> parseStepLine(std::string_view line) {
  line = trimStepSpace(line);
  std::size_t pos = 0;
  if (line.empty() || line[pos++] != '[') return std::nullopt;
  const auto step = readNumber(line, pos);
  if (!step || pos >= line.size() || line[pos++] != '/') return std::nullopt;
  const auto steps = readNumber(line, pos);
  if (!steps || pos >= line.size() || line[pos++] != ']') return std::nullopt;
  // Trimming has already cleared the end, so this stops at the text unless "]" came last.
  while (pos < line.size() && isPatternSpace(line[pos]))
    ++pos;
  if (pos >= line.size()) return std::nullopt;  // the text must not be empty
  return StepLine{*step, *steps, std::string{line.substr(pos)}};
}

}  // namespace recomp::port
