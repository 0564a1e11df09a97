// The shell's known folders for the desktop and the Start menu's programs.
#include <shlobj.h>

#include "sys/desktop_folders.h"
#include "sys/os/known_folder_windows.h"

namespace recomp::sys {

std::optional<std::string> desktopFolder() {
  return knownFolder(FOLDERID_Desktop);
}

std::optional<std::string> menuFolder() {
  return knownFolder(FOLDERID_Programs);
}

}  // namespace recomp::sys
