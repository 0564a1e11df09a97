#include <SDL.h>
#include <SDL_syswm.h>

#include "gfx/display_dpi.h"

namespace recomp::gfx {

double displayDpi(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    // X desktops state their scale as Xft.dpi; the monitor's physical size is no guide.
    const char* resources = XResourceManagerString(info.info.x11.display);
    return resources ? xftDpi(resources) : 0;
  }
  float dpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), nullptr, &dpi, nullptr) != 0) return 0;
  return dpi;
}

}  // namespace recomp::gfx
