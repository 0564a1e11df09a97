// How dense the display is, where the window system does not scale windows itself.
#pragma once

#include <string_view>

struct SDL_Window;

namespace recomp::gfx {

// The dots per inch the desktop states for the display that holds `window`, 0 when it states
// none (then 96 is meant).
double displayDpi(SDL_Window* window);

// The value of "Xft.dpi" in an X resource database text, 0 when absent or not a number.
double xftDpi(std::string_view resources);

}  // namespace recomp::gfx
