#include <fmt/format.h>
#include <windows.h>

#include <string>

#include "sys/com_windows.h"
#include "sys/shell_open.h"
#include "sys/system_text_windows.h"
#include "sys/utf16.h"

namespace recomp::sys {
namespace {

// `path` completed from the current folder, as the file functions read it; itself on failure.
std::wstring fullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);
  }
}

}  // namespace

Status shellOpen(std::string_view file, std::string_view dir) {
  const ComApartment com;  // the shell's extensions are COM objects
  // The shell might look a relative name up in `dir`: it is made whole from ours first.
  const std::wstring wideFile = fullPath(widen(file));
  const std::wstring wideDir = widen(dir);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Finished before the apartment is left; a failure is reported here, not in a box.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wideFile.c_str();
  info.lpDirectory = wideDir.empty() ? nullptr : wideDir.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return fail(fmt::format("{}: {}", file, systemText(GetLastError())));
  return {};
}

}  // namespace recomp::sys
