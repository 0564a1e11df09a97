#include <string>
#include <vector>

#include "sys/desktop_folders.h"
#include "sys/fs.h"
#include "sys/paths.h"
#include "sys/shell_link_windows.h"
#include "sys/shortcut.h"
#include "sys/start_menu.h"

namespace recomp::sys {
namespace {

// The last element of `path` without its extension (from its last ".").
std::string_view stem(std::string_view path) {
  const std::string_view name = fileName(path);
  return name.substr(0, name.size() - fileExtension(name).size());
}

}  // namespace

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
      const std::string path = joinPath({folder, std::string{stem(s.target)} + ".lnk"});
      if (auto written = writeShellLink(path, link); !written) {
        return std::unexpected(written.error());
      }
    }
  }
  return "The shortcuts are on your desktop.";
}

}  // namespace recomp::sys
