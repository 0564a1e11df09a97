// The name of the account the program runs under.
#pragma once

#include <optional>
#include <string>

namespace recomp::sys {

// The account's name as the system knows it (not as the environment says); nothing when it
// cannot be determined.
std::optional<std::string> userName();

}  // namespace recomp::sys
