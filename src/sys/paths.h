// Path texts and the user's folders.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace recomp::sys {

// The system's path separator: '\\' on Windows, '/' elsewhere.
char pathSeparator();

// Joins the non-empty elements with the separator and cleans the result; "" when all are empty.
std::string joinPath(std::initializer_list<std::string_view> elements);

// The shortest equivalent path by lexical processing: repeated separators become one, "."
// elements go, ".." removes the element before it where there is one, "" becomes ".".
// On Windows '/' counts as a separator and is written as '\\', and a volume name
// ("C:", "\\\\host\\share") is kept in front.
std::string cleanPath(std::string_view path);

// The last element of a slash-separated text: the part after the last "/" once trailing
// slashes are dropped; "." for an empty text and "/" for a text of slashes only.
std::string lastSlashElement(std::string_view path);

// The user's configuration folder (the roaming application-data folder on Windows,
// $XDG_CONFIG_HOME or ~/.config elsewhere); nothing when it cannot be determined.
std::optional<std::string> userConfigDir();

// The user's home folder; nothing when it cannot be determined.
std::optional<std::string> userHomeDir();

// The system's folder for temporary files.
std::string tempDir();

}  // namespace recomp::sys
