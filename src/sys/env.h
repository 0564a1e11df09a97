// The program's own environment, which every child process inherits.
#pragma once

#include <string_view>

namespace recomp::sys {

// Sets a variable of the program's environment; false when that fails.
bool setEnv(std::string_view name, std::string_view value);

}  // namespace recomp::sys
