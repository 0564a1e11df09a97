// The folders where the user looks for the programs they start: the desktop and the menu.
#pragma once

#include <optional>
#include <string>

namespace recomp::sys {

// The user's desktop folder: Windows the shell's; elsewhere the one that xdg-user-dir names,
// when it names an existing folder. Nothing when there is none.
std::optional<std::string> desktopFolder();

// The folder of the menu's programs: Windows the Start menu's programs folder (nothing when the
// shell has none); elsewhere the user's applications folder, ~/.local/share/applications.
std::optional<std::string> menuFolder();

}  // namespace recomp::sys
