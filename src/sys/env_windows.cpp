#include <windows.h>

#include "sys/env.h"
#include "sys/os/utf16.h"

namespace recomp::sys {

bool setEnv(std::string_view name, std::string_view value) {
  // The process environment block is what CreateProcessW hands to children; the C runtime's
  // copy is kept in step for code that reads it through getenv.
  const std::wstring wname = widen(name);
  const std::wstring wvalue = widen(value);
  if (!SetEnvironmentVariableW(wname.c_str(), wvalue.c_str())) return false;
  return _wputenv_s(wname.c_str(), wvalue.c_str()) == 0;
}

}  // namespace recomp::sys
