// Appending whole entries to a shared log file.
#pragma once

#include <string_view>

namespace recomp::sys {

// Opens `path` for appending (created with permission bits `mode` when missing), writes
// `bytes` in one write and closes it again, so entries written by several threads or
// processes never interleave. False when any step fails.
bool appendOnce(std::string_view path, std::string_view bytes, unsigned mode = 0644);

}  // namespace recomp::sys
