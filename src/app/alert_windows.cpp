#include <windows.h>

#include "app/alert.h"
#include "sys/os/utf16.h"

namespace recomp::app {

void alert(std::string_view text) {
  // No owner window: the box must show even when the failure came before or after the window.
  MessageBoxW(nullptr, sys::widen(text).c_str(), L"recomp installer", MB_OK | MB_ICONERROR);
}

}  // namespace recomp::app
