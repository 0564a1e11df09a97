// Shortcut files of the Windows shell (.lnk).
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::sys {

struct ShellLink {
  std::string target;       // the file the shortcut opens
  std::string folder;       // the working folder its target starts in
  std::string description;  // the tip the shell shows for it
  std::string icon{};       // the file of its icon (the first in it); "" for this program's own
};

// Writes the shortcut file `path` (an existing one is replaced). Errors name the path and the
// system's text.
Status writeShellLink(std::string_view path, const ShellLink& link);

}  // namespace recomp::sys
