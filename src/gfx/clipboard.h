// The desktop's clipboard, while the window is open.
#pragma once

#include <string>

#include "core/error.h"

namespace recomp::gfx {

// Puts UTF-8 `text` on the clipboard in place of what it held.
Status setClipboardText(const std::string& text);

}  // namespace recomp::gfx
