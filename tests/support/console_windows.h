// Under Wine (8.0, measured) the child of a pseudo console is given copies of our standard
// handles instead of its console's: when ours are pipes, as under a test runner, its output
// goes into those pipes and the pseudo console renders nothing. Standard handles of a console
// of our own (as AllocConsole makes them, or Wine's console of a terminal) lead the child's
// output into its own console. Windows needs none of this.
#pragma once

#include <windows.h>

namespace recomp::test {

// Makes sure that what a pseudo console's child writes reaches that console; false when it
// cannot. Under Wine, a process whose standard output is not a console trades the console
// Wine gave it for a new one, once: the C runtime keeps writing to the handles it started
// with, so the test's report still goes where it went.
inline bool childConsoleOutputArrives() {
  static const bool arrives = [] {
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return true;
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return true;
    FreeConsole();
    return AllocConsole() && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
  }();
  return arrives;
}

}  // namespace recomp::test
