// Registry reads (Windows); elsewhere there is no registry and every read gives "".
#pragma once

#include <string>
#include <string_view>

namespace recomp::sys {

// The string value at `path` ("HKLM" or "HKCU", backslash, sub-key path, backslash, value
// name), read with query-value access in the program's own registry view. REG_SZ and
// REG_EXPAND_SZ (unexpanded) up to the first NUL; "" on any failure or other value type.
std::string regValue(std::string_view path);

}  // namespace recomp::sys
