#include "port/steam_roots.h"

namespace recomp::port {

// On Windows the registry and the usual folder are all there is.
std::vector<std::string> platformSteamRoots() {
  return {};
}

}  // namespace recomp::port
