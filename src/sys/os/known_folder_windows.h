// The shell's known folders (the user's application data, desktop, Start menu, …).
#pragma once

#include <shlobj.h>

#include <optional>
#include <string>

namespace recomp::sys {

// A known folder's current path; nothing when the shell has none for this user.
std::optional<std::string> knownFolder(REFKNOWNFOLDERID id);

}  // namespace recomp::sys
