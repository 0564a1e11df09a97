// The Start menu folder that holds a port's shortcuts.
#pragma once

#include <string>
#include <string_view>

namespace recomp::sys {

// A folder name for the port titled `title` that Windows accepts and that stays one element
// below the programs folder: characters that Windows forbids in a name (control characters and
// < > : " / \ | ? *) become "_", dots and spaces at the end go (Windows drops them), and a name
// that a device owns (CON, NUL.txt, COM1, …) or nothing at all gets an "_" in front.
std::string startMenuFolder(std::string_view title);

}  // namespace recomp::sys
