// Opening a file the way a double click on it in the desktop's file manager does.
#pragma once

#include <string_view>

#include "core/error.h"

namespace recomp::sys {

// `file` may also be a web address. Windows: the shell's "open" verb on `file` (a relative path
// is taken from the current folder) with the working folder `dir` ("" keeps ours); a shortcut
// (.lnk) opens its target in the folder it names (for one that names none the shell is given
// `dir`, which Wine 8 ignores: it takes ours). It returns once the shell has started it and
// leaves nothing to wait for; the name goes to the shell as it is, never into a command text.
// Elsewhere: xdg-open, started in `dir` and waited for by a task; it fails only when xdg-open
// cannot be started.
Status shellOpen(std::string_view file, std::string_view dir);

}  // namespace recomp::sys
