// The command a build runs as the port's setup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "port/manifest.h"

namespace recomp::port {

// The manifest's setup command for this system (forThisSystem) with every "{game}" in its
// elements replaced by `game`; a "{game}" that the game folder itself holds stays as it is.
// Empty when the manifest has none for this system.
std::vector<std::string> setupCommand(const manifest& m, std::string_view game);

}  // namespace recomp::port
