// The input that the loop takes from SDL's events, in the program's own terms.
#pragma once

#include <SDL.h>

#include <optional>

#include "gfx/game.h"

namespace recomp::gfx {

// The key that an SDL key code stands for, if the program answers to it.
std::optional<Key> keyOf(SDL_Keycode code);

}  // namespace recomp::gfx
