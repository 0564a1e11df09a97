// Shortcuts made: the shortcut button's action.
#include <string>

#include "app/app.h"
#include "core/paths.h"
#include "port/launch_scripts.h"
#include "port/manifest.h"
#include "sys/fs.h"
#include "sys/shortcut.h"

namespace recomp::app {

// Resolves the manifest's icon entry for this system against the build folder. No entry, an empty
// one or a file that is not there all give nullopt, so a returned path named an existing file when
// checked.
std::optional<std::string> App::portIcon() const {
  const std::string* file = port::forThisSystem(m.Icon);
  if (!file || file->empty()) return std::nullopt;
  std::string path = joinPath({repoDir(), *file});
  if (!sys::fileExists(path)) return std::nullopt;
  return path;
}

void App::desktop() {
  sys::ShortcutSet set{.scripts = {},
                       .title = m.Title,
                       .repo = m.Repo,
                       .icon = portIcon(),
                       .own = {.png48 = icon.png48, .png256 = icon.png256, .svg = icon.svg}};
  // Takes the list as `findLaunchers` last left it, without looking in the folder again.
  for (const std::string& t : launchers) {
    set.scripts.push_back({.target = t,
                           .folder = port::scriptFolder(t),
                           .label = port::playLabel(t)});  // as its Play button says
  }
  // On success the result is itself the text to show, so `msg` is replaced either way.
  auto made = sys::makeShortcuts(set);
  msg = made ? std::move(*made) : "Could not make the shortcuts: " + made.error().message();
}

}  // namespace recomp::app
