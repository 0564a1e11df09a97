#include "gfx/input.h"

namespace recomp::gfx {

std::optional<Key> keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_TAB:
      return Key::tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::enter;
    case SDLK_SPACE:
      return Key::space;
    case SDLK_ESCAPE:
      return Key::escape;
    default:
      return std::nullopt;
  }
}

}  // namespace recomp::gfx
