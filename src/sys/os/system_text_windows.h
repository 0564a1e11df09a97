// The system's own words for a Windows error code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::sys {

// FormatMessageW's text for `code` without its trailing line break, or "error 0x…" when the
// system has none.
std::string systemText(DWORD code);

// "<op> <path>: <the system's words for err>", without the words' final full stop, so that a
// caller can end the sentence itself.
std::unexpected<Error> systemError(std::string_view op, std::string_view path, DWORD err);

// Why a program did not start: systemText, followed for a start that the system's protection
// blocked by what blocked it and what the user can do (see blocked_start.h).
std::string startFailureText(DWORD code);

}  // namespace recomp::sys
