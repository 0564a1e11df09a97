// Desktop entry files: their names and their text.
#pragma once

#include <string>
#include <string_view>

namespace recomp::sys {

// The dashed lower-case form of `s`: lower-cased, every run of characters other than a-z and
// 0-9 made one "-", dashes at both ends removed ("Night Run (recomp)" gives
// "night-run-recomp").
std::string slug(std::string_view s);

// The desktop entry that starts the launch script `target` in `folder` under the name `name`,
// shown with `icon` (an icon theme's name or an icon file's full path; no Icon line when
// empty). The values are escaped as desktop entries require (Exec's argument quoted, "%"
// doubled, line breaks written as escapes), so no file name can add lines or commands to the
// entry.
std::string desktopEntry(std::string_view name, std::string_view target, std::string_view folder,
                         std::string_view icon = {});

// The name of the installer's icon in the user's icon theme for the port of repository `repo`
// ("owner/night-run" gives "forgeway-night-run").
std::string iconName(std::string_view repo);

// Where an icon file of the theme goes under the user's data folder (~/.local/share): for a
// size such as "48x48" or "scalable", a name and an extension (".png", ".svg").
std::string iconThemeFile(std::string_view dataHome, std::string_view size, std::string_view name,
                          std::string_view extension);

}  // namespace recomp::sys
