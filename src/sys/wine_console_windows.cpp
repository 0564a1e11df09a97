#include "sys/wine_console_windows.h"

#include <windows.h>

namespace recomp::sys {

bool underWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

void consoleForPseudoConsoles() {
  if (!underWine()) return;
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  // A console that the standard handles do not lead to serves nothing: a new one replaces it.
  FreeConsole();
  if (!AllocConsole()) return;
  if (HWND window = GetConsoleWindow()) ShowWindow(window, SW_HIDE);
}

}  // namespace recomp::sys
