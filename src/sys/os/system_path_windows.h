// The form in which a path is handed to the Windows file functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace recomp::sys {

// `path` (UTF-8) as every file call of the program gives it to the system: completed from the
// current folder and normalized as Windows itself reads a path ('/' as '\\', "." and ".."
// resolved), then written as an extended-length path ("\\\\?\\C:\\…", "\\\\?\\UNC\\server\\…")
// so that no 260-character limit applies to it. A path that is already extended-length
// ("\\\\?\\…", "\\??\\…") is given as it is, and so is one that names a device ("\\\\.\\…",
// or "NUL" made so by the system). Nothing for a path holding a NUL character, which names
// nothing; "" stays "".
std::optional<std::wstring> systemPath(std::string_view path);

// `path` completed from the current folder by the system's own rules (GetFullPathNameW);
// `path` itself when the system cannot complete it.
std::wstring fullPathName(const std::wstring& path);

}  // namespace recomp::sys
