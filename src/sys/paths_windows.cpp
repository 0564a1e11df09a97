#include <shlobj.h>
#include <windows.h>

#include <memory>

#include "sys/paths.h"
#include "sys/utf16.h"

namespace recomp::sys {
namespace {

struct TaskMemFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

// A known folder's current path; nothing when the shell has none for this user.
std::optional<std::string> knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  const std::unique_ptr<wchar_t, TaskMemFree> path{raw};  // freed on failure too
  if (FAILED(result) || !path || *path == L'\0') return std::nullopt;
  return narrow(path.get());
}

}  // namespace

PathStyle nativePathStyle() {
  return PathStyle::windows;
}

char pathSeparator() {
  return '\\';
}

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
