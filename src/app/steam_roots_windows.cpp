#include "app/steam.h"

namespace recomp::app {

// On Windows the registry and the usual folder are all there is.
std::vector<std::string> platformSteamRoots() {
  return {};
}

}  // namespace recomp::app
