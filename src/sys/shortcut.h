// Shortcuts that start a port's launch scripts from the desktop and the menu: shell links on
// Windows, desktop entries elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace recomp::sys {

struct LaunchShortcut {
  std::string target;  // the launch script it starts
  std::string folder;  // the folder the script starts in
  std::string label;   // what it does, as its Play button says (the tip of Windows' shell)
};

// The installer's own icon as its executable carries it: PNG files of 48 and 256 pixels and
// the drawing they are made from; each may be empty.
struct OwnIcon {
  std::string_view png48{}, png256{}, svg{};
};

struct ShortcutSet {
  std::vector<LaunchShortcut> scripts;
  std::string_view title;           // the port's title: Windows' Start menu folder is named so
  std::string_view repo;            // the port's repository: the entries' names begin with it
  std::optional<std::string> icon;  // the port's own icon file, shown instead of the installer's
  OwnIcon own;                      // the installer's icon, for the entries (Windows' links show
                                    // the executable's)
};

// What a shortcut to the script `target` is called: its file's name without the extension
// (from its last ".").
std::string_view shortcutName(std::string_view target);

// Makes a shortcut for each script, on the desktop and in the menu: the first script's in both
// folders, then the next's. Windows: `<script's name>.lnk` on the desktop and in a folder of
// the Start menu's programs named after the title. Elsewhere: `<repository name>-<slug>.desktop`
// in the applications folder and, when xdg-user-dir names one, the desktop folder, with the
// installer's icon put into the user's icon theme when the port has none of its own. The
// sentence that says where they are; the first that cannot be written stops it, its error
// naming the file and the system's reason.
Result<std::string> makeShortcuts(const ShortcutSet& set);

}  // namespace recomp::sys
