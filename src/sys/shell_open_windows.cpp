#include <fmt/format.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "sys/os/com_windows.h"
#include "sys/os/system_path_windows.h"
#include "sys/os/system_text_windows.h"
#include "sys/os/utf16.h"
#include "sys/shell_open.h"

namespace recomp::sys {
namespace {

// A web address begins with its scheme, two letters or more and a colon; a path has at most a
// drive letter before its colon.
bool isAddress(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

}  // namespace

Status shellOpen(std::string_view file, std::string_view dir) {
  const ComApartment com;  // the shell's extensions are COM objects
  // The shell might look a relative name up in `dir`: it is made whole from ours first.
  const std::wstring wideFile = isAddress(file) ? widen(file) : fullPathName(widen(file));
  const std::wstring wideDir = widen(dir);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Finished before the apartment is left; a failure is reported here, not in a box.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wideFile.c_str();
  info.lpDirectory = wideDir.empty() ? nullptr : wideDir.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    return fail(fmt::format("{}: {}", file, startFailureText(GetLastError())));
  }
  return {};
}

}  // namespace recomp::sys
