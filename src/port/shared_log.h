// A build's log as the user may share it: its end, without the user's home folder and name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths.h"

namespace recomp::port {

inline constexpr std::size_t sharedLogLines = 200;

// What a shared log must not show of its owner.
struct LogOwner {
  std::string home;                // the home folder; "" when unknown
  std::vector<std::string> names;  // the user's names as paths may hold them
};

// How a path element that is one of the owner's names is written instead.
inline constexpr std::string_view userStandIn = "<user>";

// The last `lines` lines of `log` (a final line without a line feed counts), with the home
// folder written as "~" wherever it stands as a whole path, and every path element that is one
// of the owner's names written as userStandIn. A path is whole when no file-name character
// (letter, digit, ".", "_", "-", or any non-ASCII character) or separator comes right before
// it and no file-name character right after it. With windows rules, names compare without
// regard to case and '/' matches '\\'. A home folder that is a root is left alone. Invalid
// UTF-8 becomes U+FFFD and NUL bytes go, so the result is clipboard text.
std::string sharedLog(std::string_view log, const LogOwner& owner, PathStyle style,
                      std::size_t lines = sharedLogLines);

}  // namespace recomp::port
