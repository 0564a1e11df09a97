/*
 * Reads only the environment and tries no connection, so a dead display's name still counts.
 */
#include <cstdlib>

#include "gfx/display_named.h"

namespace recomp::gfx {
namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool displayNamed() {
  return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

}  // namespace recomp::gfx
