#include "gfx/display_named.h"

namespace recomp::gfx {

// Every interactive session has its desktop.
bool displayNamed() {
  return true;
}

}  // namespace recomp::gfx
