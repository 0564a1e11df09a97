// Opening a file the way a double click on it in the desktop's file manager does.
#pragma once

#include <string_view>

#include "core/error.h"

namespace recomp::sys {

// Windows: the shell's "open" verb on `file` (a relative path is taken from the current folder)
// with the working folder `dir`; a shortcut (.lnk) opens its target in the folder it names (for
// one that names none the shell is given `dir`, which Wine 8 ignores: it takes ours). It returns
// once the shell has started it and leaves nothing to wait for. Other systems have no such
// shell here: it fails.
Status shellOpen(std::string_view file, std::string_view dir);

}  // namespace recomp::sys
