// Desktop entry files: their names and their text.
#pragma once

#include <string>
#include <string_view>

namespace recomp::port {

// The dashed lower-case form of `s`: lower-cased, every run of characters other than a-z and
// 0-9 made one "-", dashes at both ends removed ("Night Run (recomp)" gives
// "night-run-recomp").
std::string slug(std::string_view s);

// The desktop entry that starts the launch script `target` in `folder` under the name `name`.
// The values are escaped as desktop entries require (Exec's argument quoted, "%" doubled, line
// breaks written as escapes), so no file name can add lines or commands to the entry.
std::string desktopEntry(std::string_view name, std::string_view target, std::string_view folder);

}  // namespace recomp::port
