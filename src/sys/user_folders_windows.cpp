#include <windows.h>

#include "core/paths.h"
#include "sys/os/known_folder_windows.h"
#include "sys/os/utf16.h"
#include "sys/user_folders.h"

namespace recomp::sys {

std::optional<std::string> userConfigDir() {
  return knownFolder(FOLDERID_RoamingAppData);
}

std::optional<std::string> userCacheDir() {
  return knownFolder(FOLDERID_LocalAppData);
}

std::optional<std::string> userHomeDir() {
  return knownFolder(FOLDERID_Profile);
}

std::string tempDir() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return "C:\\Windows\\Temp";  // only when the system itself is broken
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(n + 1);  // n is the size needed, the NUL included
  }
  // GetTempPathW ends the folder with a separator; a drive's root keeps its own.
  while (buffer.size() > 3 && (buffer.back() == L'\\' || buffer.back() == L'/'))
    buffer.pop_back();
  return narrow(buffer);
}

}  // namespace recomp::sys
