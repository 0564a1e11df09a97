#include <windows.h>

#include "sys/long_paths.h"

namespace recomp::sys {

bool pathsLimitedTo260() {
  DWORD enabled = 0;
  DWORD size = sizeof enabled;
  const LSTATUS status =
      RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem",
                   L"LongPathsEnabled", RRF_RT_REG_DWORD, nullptr, &enabled, &size);
  return status != ERROR_SUCCESS || enabled == 0;
}

}  // namespace recomp::sys
