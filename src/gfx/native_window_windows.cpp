/*
 * Asks SDL for the HWND behind a window, giving 0 when SDL fails or the window belongs to another
 * subsystem.
 */
#include <SDL_syswm.h>

#include "gfx/native_window.h"

namespace recomp::gfx {

std::uintptr_t nativeWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills in the struct.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS)
    return 0;
  return reinterpret_cast<std::uintptr_t>(info.info.win.window);
}

}  // namespace recomp::gfx
