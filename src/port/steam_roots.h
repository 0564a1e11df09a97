// Where Steam installs itself on this platform, beyond the registry and the usual Windows folder.
#pragma once

#include <string>
#include <vector>

namespace recomp::port {

// The Steam roots that only this platform has; none on Windows.
std::vector<std::string> platformSteamRoots();

}  // namespace recomp::port
