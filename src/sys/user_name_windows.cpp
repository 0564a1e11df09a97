#include <windows.h>

#include "sys/user_name.h"
#include "sys/utf16.h"

namespace recomp::sys {

std::optional<std::string> userName() {
  std::wstring buffer(257, L'\0');  // UNLEN + 1
  auto size = static_cast<DWORD>(buffer.size());
  if (!GetUserNameW(buffer.data(), &size) || size <= 1) return std::nullopt;
  buffer.resize(size - 1);  // the count includes the NUL
  return narrow(buffer);
}

}  // namespace recomp::sys
