/*
 * Passes text to SDL up to its first NUL byte; failure becomes a Status.
 */
#include "gfx/clipboard.h"

#include <SDL.h>

namespace recomp::gfx {

Status setClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0)
    return fail(std::string{"clipboard: "} + SDL_GetError());
  return {};
}

}  // namespace recomp::gfx
