#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "gfx/display_dpi.h"

namespace recomp::gfx {

namespace {

// Xlib's resource string, with Xlib opened at run time as SDL opens it: the installer links no
// window system library, so it also starts where there is no X11 at all.
const char* resourceManagerString(Display* display) {
  using Function = char* (*)(Display*);
  static const auto function = []() -> Function {
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    return xlib ? reinterpret_cast<Function>(dlsym(xlib, "XResourceManagerString")) : nullptr;
  }();
  return function ? function(display) : nullptr;
}

}  // namespace

double displayDpi(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    // X desktops state their scale as Xft.dpi; the monitor's physical size is no guide.
    const char* resources = resourceManagerString(info.info.x11.display);
    return resources ? xftDpi(resources) : 0;
  }
  float dpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), nullptr, &dpi, nullptr) != 0) return 0;
  return dpi;
}

}  // namespace recomp::gfx
