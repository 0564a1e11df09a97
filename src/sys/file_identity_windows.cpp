/*
 * Opens the file or folder itself and asks the system about the handle, so both answers describe
 * what the links lead to and not the path's own text.
 */
#include <windows.h>

#include "sys/file_identity.h"
#include "sys/os/handle_windows.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

// The file or folder itself, reparse points followed, opened for queries only.
Handle openForQuery(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return Handle{};
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
  return Handle{CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
}

}  // namespace

std::optional<FileIdentity> fileIdentity(std::string_view path) {
  const Handle h = openForQuery(path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h || !GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<std::string> resolvedPath(std::string_view path) {
  const Handle h = openForQuery(path);
  if (!h) return std::nullopt;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.get(), full.data(), static_cast<DWORD>(full.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::nullopt;
    // On success n leaves out the NUL and is below the buffer size; when the buffer is too small,
    // n counts it. A 300-character path first gives 301 against 260, then 300 against 301, and
    // ends the loop.
    if (n < full.size()) {
      full.resize(n);
      return narrow(full);
    }
    full.resize(n);  // n is the size needed, the NUL included
  }
}

}  // namespace recomp::sys
