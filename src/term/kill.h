// Ending a command that Start started, with everything it started in turn.
#pragma once

#include <cstdint>

namespace recomp::term {

// Ends the process `pid` and all its descendants at once, also those that moved into a
// process group of their own. Safe for a process that has already ended; reports nothing.
void Kill(std::int64_t pid);

}  // namespace recomp::term
