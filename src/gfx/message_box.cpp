#include "gfx/message_box.h"

#include <SDL.h>

#include <string>

#include "gfx/display_named.h"

namespace recomp::gfx {

bool showErrorBox(std::string_view title, std::string_view text) {
  // Without a window, SDL tries its Wayland box (a dialog program) whatever display exists.
  if (!displayNamed()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, std::string{title}.c_str(),
                                  std::string{text}.c_str(), nullptr) == 0;
}

}  // namespace recomp::gfx
