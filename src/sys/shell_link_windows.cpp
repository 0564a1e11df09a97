// Shortcuts through the shell's own link object, so that they hold what the shell itself
// would write (an item list as well as the path); no script host is involved.
#include <fmt/format.h>
#include <shlobj.h>
#include <windows.h>

#include "sys/com_windows.h"
#include "sys/known_folder_windows.h"
#include "sys/shell_link.h"
#include "sys/system_text_windows.h"
#include "sys/utf16.h"

namespace recomp::sys {
namespace {

std::unexpected<Error> linkError(std::string_view path, HRESULT result) {
  return fail(fmt::format("{}: {}", path, systemText(static_cast<DWORD>(result))));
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
  ComPtr<IPersistFile> file;
  if (SUCCEEDED(result)) result = shell.as(file);
  if (SUCCEEDED(result)) result = file->Save(widen(path).c_str(), TRUE);
  if (FAILED(result)) return linkError(path, result);
  return {};
}

std::optional<std::string> shellDesktopDir() {
  return knownFolder(FOLDERID_Desktop);
}

std::optional<std::string> shellProgramsDir() {
  return knownFolder(FOLDERID_Programs);
}

}  // namespace recomp::sys
