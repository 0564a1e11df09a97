#include "sys/os/system_path_windows.h"

#include <windows.h>

#include "sys/os/utf16.h"

namespace recomp::sys {

std::wstring fullPathName(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);  // n is the size needed, the NUL included
  }
}

std::optional<std::wstring> systemPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  std::wstring wide = widen(path);
  // The prefix turns the system's reading of the path off, so it is never added twice.
  if (wide.empty() || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\??\\")) return wide;
  // Completed and normalized first, exactly as the call without the prefix would read it:
  // behind the prefix "." and ".." would be names.
  std::wstring full = fullPathName(wide);
  if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) return full;  // a device
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  return full;
}

}  // namespace recomp::sys
