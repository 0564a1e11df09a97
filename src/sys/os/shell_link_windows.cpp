// Shortcuts through the shell's own link object, so that they hold what the shell itself
// would write (an item list as well as the path); no script host is involved.
#include "sys/os/shell_link_windows.h"

#include <fmt/format.h>
#include <shlobj.h>
#include <windows.h>

#include "sys/os/com_windows.h"
#include "sys/os/system_text_windows.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

std::unexpected<Error> linkError(std::string_view path, HRESULT result) {
  return fail(fmt::format("{}: {}", path, systemText(static_cast<DWORD>(result))));
}

// The running program's own file, whose first icon is the installer's icon.
std::wstring ownExecutable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: a longer path
  }
}

}  // namespace

Status writeShellLink(std::string_view path, const ShellLink& link) {
  const ComApartment com;
  if (FAILED(com.result())) return linkError(path, com.result());
  ComPtr<IShellLinkW> shell;
  HRESULT result = createInstance(CLSID_ShellLink, shell);
  if (FAILED(result)) return linkError(path, result);
  result = shell->SetPath(widen(link.target).c_str());
  if (SUCCEEDED(result)) result = shell->SetWorkingDirectory(widen(link.folder).c_str());
  if (SUCCEEDED(result)) result = shell->SetDescription(widen(link.description).c_str());
  const std::wstring icon = link.icon.empty() ? ownExecutable() : widen(link.icon);
  if (SUCCEEDED(result) && !icon.empty()) result = shell->SetIconLocation(icon.c_str(), 0);
  ComPtr<IPersistFile> file;
  if (SUCCEEDED(result)) result = shell.as(file);
  if (SUCCEEDED(result)) result = file->Save(widen(path).c_str(), TRUE);
  if (FAILED(result)) return linkError(path, result);
  return {};
}

}  // namespace recomp::sys
