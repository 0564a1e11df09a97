// The system's own message box.
#include <windows.h>

#include "sys/error_box.h"
#include "sys/os/utf16.h"

namespace recomp::sys {

void showErrorBox(std::string_view caption, std::string_view text, DrawnErrorBox) {
  // No owner window: the box must show even when the failure came before or after the window.
  MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace recomp::sys
