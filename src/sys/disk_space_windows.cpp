/*
 * Finds the free bytes and the volume for a path that need not exist yet, by climbing to the
 * nearest existing folder and asking the system about that one.
 */
#include <windows.h>

#include <vector>

#include "core/paths.h"
#include "sys/disk_space.h"
#include "sys/os/system_text_windows.h"
#include "sys/os/utf16.h"

namespace recomp::sys {

Result<DiskSpace> diskSpace(std::string_view path) {
  // The free space is told for a folder that exists: the nearest one at or above the path.
  std::wstring at = widen(cleanPath(path));
  DWORD attributes = GetFileAttributesW(at.c_str());
  while (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    const std::wstring up = widen(cleanPath(narrow(at) + "\\.."));
    // An unchanged path means the climb has reached the top; without this stop, a missing drive
    // would keep the loop running forever.
    if (up == at) return systemError("statfs", path, GetLastError());
    at = up;
    attributes = GetFileAttributesW(at.c_str());
  }
  std::vector<wchar_t> volume(at.size() + MAX_PATH + 1);
  if (!GetVolumePathNameW(at.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
    return systemError("statfs", path, GetLastError());
  }
  // This figure is what the calling user may still use, which a quota can make smaller than the
  // volume's free space.
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(at.c_str(), &available, nullptr, nullptr)) {
    return systemError("statfs", path, GetLastError());
  }
  return DiskSpace{.drive = narrow(volume.data()), .free = available.QuadPart};
}

}  // namespace recomp::sys
