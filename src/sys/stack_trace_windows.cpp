#include <windows.h>

#include <fmt/format.h>

#include <array>

#include "sys/stack_trace.h"
#include "sys/utf16.h"

namespace recomp::sys {

std::string stackTrace() {
  std::array<void*, 64> frames{};
  const USHORT n = CaptureStackBackTrace(0, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
  std::string out;
  for (USHORT i = 0; i < n; ++i) {
    // Module and offset: enough to find the line with addr2line on the build's executable.
    HMODULE module = nullptr;
    std::array<wchar_t, MAX_PATH> name{};
    std::string where = "?";
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(frames[i]), &module) &&
        GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size())) > 0) {
      std::wstring_view path{name.data()};
      where = narrow(path.substr(path.find_last_of(L"\\/") + 1));
    }
    const auto offset = reinterpret_cast<std::uintptr_t>(frames[i]) -
                        reinterpret_cast<std::uintptr_t>(module);
    out += fmt::format("  {}+{:#x}\n", where, offset);
  }
  return out;
}

}  // namespace recomp::sys
