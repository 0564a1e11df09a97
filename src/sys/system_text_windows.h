// The system's own words for a Windows error code.
#pragma once

#include <windows.h>

#include <string>

namespace recomp::sys {

// FormatMessageW's text for `code` without its trailing line break, or "error 0x…" when the
// system has none.
std::string systemText(DWORD code);

}  // namespace recomp::sys
