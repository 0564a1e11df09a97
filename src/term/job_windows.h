// The job object that holds one started command's process tree. It is named after our own
// process and the command's, so that Kill, given only the command's id, can find it again.
#pragma once

#include <windows.h>

#include <string>

namespace recomp::term {

inline std::wstring jobName(DWORD pid) {
  return L"Local\\recomp-term-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(pid);
}

}  // namespace recomp::term
