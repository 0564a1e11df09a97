// Shell links on the desktop and in a Start menu folder of the port's own.
#include <string>
#include <vector>

#include "core/paths.h"
#include "sys/desktop_folders.h"
#include "sys/fs.h"
#include "sys/os/shell_link_windows.h"
#include "sys/shortcut.h"
#include "sys/start_menu.h"

namespace recomp::sys {

Result<std::string> makeShortcuts(const ShortcutSet& set) {
  const auto desktop = desktopFolder();
  if (!desktop) return fail("the system names no desktop folder");
  std::vector<std::string> folders{*desktop};
  if (auto programs = menuFolder()) {
    folders.push_back(joinPath({*programs, startMenuFolder(set.title)}));
  }
  for (const LaunchShortcut& s : set.scripts) {
    const ShellLink link{.target = s.target,
                         .folder = s.folder,
                         .description = s.label,
                         .icon = set.icon.value_or("")};
    for (const std::string& folder : folders) {
      (void)makeDirs(folder, 0755);  // a folder that cannot be made fails the save
      const std::string path = joinPath({folder, std::string{shortcutName(s.target)} + ".lnk"});
      if (auto written = writeShellLink(path, link); !written) {
        return std::unexpected(written.error());
      }
    }
  }
  return "The shortcuts are on your desktop.";
}

}  // namespace recomp::sys
