// Desktop integration's pure parts: names and text of desktop entry files, and the folder
// dialog's answer as a folder.
#pragma once

#include <string>
#include <string_view>

namespace recomp::app {

// The dashed lower-case form of `s`: lower-cased, every run of characters other than a-z and
// 0-9 made one "-", dashes at both ends removed ("Night Run (recomp)" gives
// "night-run-recomp").
std::string slug(std::string_view s);

// The desktop entry that starts the launch script `target` in `folder` under the name `name`.
// The values are escaped as desktop entries require (Exec's argument quoted, "%" doubled, line
// breaks written as escapes), so no file name can add lines or commands to the entry.
std::string desktopEntry(std::string_view name, std::string_view target, std::string_view folder);

// The folder that a folder dialog printed: white space removed at both ends, then, in an
// answer of two or more characters, every slash and backslash at its end, except that a drive
// root keeps its separator ("C:\"), so it does not turn into the drive's current folder.
// "" when nothing is left.
std::string folderAnswer(std::string_view output);

}  // namespace recomp::app
