// Step lines of the setup's output: "[2/9] Installing tools".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recomp::port {

struct StepLine {
  std::int64_t step = 0;
  std::int64_t steps = 0;
  std::string text;
  friend bool operator==(const StepLine&, const StepLine&) = default;
};

// `line` with the white space of step lines (space, tab, LF, FF, CR) trimmed from both ends.
std::string_view trimStepSpace(std::string_view line);

// The step line in `line` (trimmed first): "[", digits, "/", digits, "]", any white space, and
// at least one more character. Numbers too large for 64 bits count as the largest value.
std::optional<StepLine> parseStepLine(std::string_view line);

}  // namespace recomp::port
