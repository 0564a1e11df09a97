// The system's own words for a Windows error code.
#pragma once

#include <windows.h>

#include <string>

namespace recomp::sys {

// FormatMessageW's text for `code` without its trailing line break, or "error 0x…" when the
// system has none.
std::string systemText(DWORD code);

// Why a program did not start: systemText, followed for a start that the system's protection
// blocked by what blocked it and what the user can do (see blocked_start.h).
std::string startFailureText(DWORD code);

}  // namespace recomp::sys
