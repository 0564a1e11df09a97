// Desktop entries in the applications menu and on the desktop, the installer's icon in the
// user's icon theme.
#include <string>
#include <vector>

#include "core/paths.h"
#include "sys/desktop_entry.h"
#include "sys/desktop_folders.h"
#include "sys/file.h"
#include "sys/fs.h"
#include "sys/shortcut.h"
#include "sys/user_folders.h"

namespace recomp::sys {
namespace {

Status writeFile(const std::string& path, std::string_view text, unsigned mode) {
  auto file = File::create(path, mode);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write(text); !written) return written;
  return file->close();
}

// The installer's icon put into the user's icon theme (hicolor, under `dataHome`), where the
// desktop finds it by name: the name, or "" when the program carries no icon or none of its
// files could be written (the entries then get the desktop's own icon).
std::string installIcon(const OwnIcon& icon, const std::string& dataHome, std::string_view repo) {
  const std::string name = iconName(repo);
  struct Part {
    std::string_view size, extension, bytes;
  };
  bool any = false;
  for (const Part& p : {Part{"48x48", ".png", icon.png48}, Part{"256x256", ".png", icon.png256},
                        Part{"scalable", ".svg", icon.svg}}) {
    if (p.bytes.empty()) continue;
    const std::string path = iconThemeFile(dataHome, p.size, name, p.extension);
    (void)makeDirs(cleanPath(path.substr(0, path.size() - fileName(path).size())), 0755);
    any = writeFile(path, p.bytes, 0644).has_value() || any;
  }
  return any ? name : std::string{};
}

}  // namespace

Result<std::string> makeShortcuts(const ShortcutSet& set) {
  const std::string dataHome = joinPath({userHomeDir().value_or("."), ".local", "share"});
  std::vector<std::string> folders;
  for (const std::optional<std::string>& f : {menuFolder(), desktopFolder()}) {
    if (f) folders.push_back(*f);
  }
  const std::string icon = set.icon ? *set.icon : installIcon(set.own, dataHome, set.repo);
  const std::string prefix = lastSlashElement(set.repo) + "-";
  for (const LaunchShortcut& s : set.scripts) {
    const std::string_view name = shortcutName(s.target);
    const std::string text = desktopEntry(name, s.target, s.folder, icon);
    for (const std::string& folder : folders) {
      (void)makeDirs(folder, 0755);
      const std::string path = joinPath({folder, prefix + slug(name) + ".desktop"});
      // Executable, as desktops want of an entry they are to trust.
      if (auto written = writeFile(path, text, 0755); !written)
        return std::unexpected(written.error());
    }
  }
  return "The shortcuts are in your applications menu and on the desktop.";
}

}  // namespace recomp::sys
