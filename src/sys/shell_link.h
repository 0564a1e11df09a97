// Shortcuts of the Windows shell (.lnk files) and the folders where the user looks for them.
#pragma once

#include <optional>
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
// system's text. Other systems have no such shortcuts: it fails there.
Status writeShellLink(std::string_view path, const ShellLink& link);

// The user's desktop folder and the Start menu's programs folder as the shell knows them;
// nothing when it has none, and always nothing on other systems.
std::optional<std::string> shellDesktopDir();
std::optional<std::string> shellProgramsDir();

}  // namespace recomp::sys
