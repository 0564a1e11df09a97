#include <windows.h>

#include "sys/append_file.h"
#include "sys/os/system_path_windows.h"

namespace recomp::sys {

bool appendOnce(std::string_view path, std::string_view bytes, unsigned /*mode*/) {
  // FILE_APPEND_DATA alone makes every write land at the end of the file atomically.
  const auto wide = systemPath(path);
  if (!wide) return false;
  HANDLE file = CreateFileW(wide->c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  const BOOL closed = CloseHandle(file);
  return ok && closed && written == bytes.size();
}

}  // namespace recomp::sys
