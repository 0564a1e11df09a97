// The window system's own handle of an SDL window, for the system's calls that need it.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace recomp::gfx {

// Windows: the window's HWND. Elsewhere 0: nothing there needs it.
std::uintptr_t nativeWindow(SDL_Window* window);

}  // namespace recomp::gfx
