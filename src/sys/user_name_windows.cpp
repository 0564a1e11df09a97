#include <windows.h>

#include "sys/os/utf16.h"
#include "sys/user_name.h"

namespace recomp::sys {

std::optional<std::string> userName() {
  std::wstring buffer(257, L'\0');  // UNLEN + 1
  auto size = static_cast<DWORD>(buffer.size());
  if (!GetUserNameW(buffer.data(), &size) || size <= 1) return std::nullopt;
  buffer.resize(size - 1);  // the count includes the NUL
  return narrow(buffer);
}

}  // namespace recomp::sys
