// The user's folders and the folder for temporary files.
#pragma once

#include <optional>
#include <string>

namespace recomp::sys {

// The user's configuration folder (the roaming application-data folder on Windows; elsewhere
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config); nothing when it cannot
// be determined.
std::optional<std::string> userConfigDir();

// The user's cache folder (the local application-data folder on Windows; elsewhere
// $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache); nothing when it cannot be
// determined.
std::optional<std::string> userCacheDir();

// The user's home folder ($HOME elsewhere than on Windows); nothing when it cannot be
// determined or is empty.
std::optional<std::string> userHomeDir();

// The system's folder for temporary files ($TMPDIR or "/tmp" elsewhere than on Windows).
std::string tempDir();

}  // namespace recomp::sys
