#include "gfx/window_setup.h"

namespace recomp::gfx {

// SDL hands Windows the title as UTF-16 converted from UTF-8 itself.
void prepareWindowSystem() {}

}  // namespace recomp::gfx
