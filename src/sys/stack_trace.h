// The calling thread's stack, as text for a crash report.
#pragma once

#include <string>

namespace recomp::sys {

// One frame per line, innermost first. Best effort: usable from a crash handler.
std::string stackTrace();

}  // namespace recomp::sys
