#include <SDL.h>

#include "gfx/display_dpi.h"

namespace recomp::gfx {

double displayDpi(SDL_Window* window) {
  // Per-monitor aware: the monitor's own DPI, the scale the user chose for it.
  float dpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), nullptr, &dpi, nullptr) != 0) return 0;
  return dpi;
}

}  // namespace recomp::gfx
