// The system's folder dialog.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::sys {

// A window of the system's (an HWND on Windows), or nullptr for none.
using WindowRef = void*;

// The calling thread's active window, which a dialog asked for by a click on it belongs to;
// nullptr when the thread has none, and on systems without this notion.
WindowRef activeWindow();

// Shows the system's folder dialog with the title `title`, open at the folder `start` (when it
// is not empty and the dialog can open it), owned by `owner` when it is not nullptr, and waits
// for the user: the chosen folder under the answer rule (folderAnswer), or nothing when the
// user cancels, the dialog fails or its answer leaves no folder. It fails only when this system
// has no folder dialog to show, with a message for the user that says what to install.
// Windows: the shell's own dialog; the calling thread joins a single-threaded apartment for the
// dialog's time, so call it on a thread of its own (or one that is in such an apartment).
// Elsewhere: the first of the dialog programs zenity and kdialog that is installed.
Result<std::optional<std::string>> chooseFolder(std::string_view title, std::string_view start,
                                                WindowRef owner);

}  // namespace recomp::sys
