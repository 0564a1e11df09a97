#include <clocale>

#include "gfx/window_setup.h"

namespace recomp::gfx {

void prepareWindowSystem() {
  // Xlib converts window titles through the C library's character type. Every string of the
  // program is UTF-8 whatever the user's locale says, and in the "C" locale a title with an
  // em dash would come out garbled or not at all. Only the character type is changed.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
}

}  // namespace recomp::gfx
