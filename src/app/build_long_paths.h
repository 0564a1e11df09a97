// Before the setup runs: a note when the build folder holds paths that Windows' length limit
// would refuse to the setup's tools.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace recomp::app {

// The note of port/long_path_note.h for the longest path under `folders` (the sources just put
// in place), when the system holds programs to 260 characters; nothing otherwise, and nothing
// to look at elsewhere than on Windows. The walk ends at the first path past the limit.
std::optional<std::string> longPathNotice(std::span<const std::string> folders);

}  // namespace recomp::app
