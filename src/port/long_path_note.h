// The build's warning about paths that Windows' usual length limit would refuse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace recomp::port {

// The longest path a program that has not opted out of the limit can use: MAX_PATH (260)
// UTF-16 units with the terminating NUL.
constexpr std::size_t windowsPathLimit = 259;

// The length of `path` (UTF-8) as Windows counts it, in UTF-16 units.
std::size_t windowsPathLength(std::string_view path);

// The transcript's line (ending in a line feed) when `deepest`, the longest path in the build
// folder, is longer than the limit; nothing otherwise. It suggests a shorter build folder and
// does not stop the build: only the setup's own tools may fail there.
std::optional<std::string> longPathNote(std::string_view deepest);

}  // namespace recomp::port
