/*
 * Returns 0 for every window, without looking at it.
 */
#include "gfx/native_window.h"

namespace recomp::gfx {

std::uintptr_t nativeWindow(SDL_Window*) {
  return 0;
}

}  // namespace recomp::gfx
