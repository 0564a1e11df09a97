/*
 * Walks the calling thread's stack with CaptureStackBackTrace. stackTrace asks the loader for each
 * frame's module during the call and formats the answers as text. prepare instead records the
 * ranges and file names of the modules in advance, so that frames taken later by captureAddresses
 * can be matched without such questions.
 */
#include <windows.h>
// after windows.h
#include <fmt/format.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "sys/os/utf16.h"
#include "sys/stack_trace.h"

namespace recomp::sys {

std::string stackTrace() {
  std::array<void*, 64> frames{};
  const USHORT n =
      CaptureStackBackTrace(0, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
  std::string out;
  for (USHORT i = 0; i < n; ++i) {
    // Module and offset: enough to find the line with addr2line on the build's executable.
    HMODULE module = nullptr;
    std::array<wchar_t, MAX_PATH> name{};
    std::string where = "?";
    // The handle is taken without adding a reference, so there is nothing to release afterwards.
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(frames[i]), &module) &&
        GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size())) > 0) {
      // Without a separator, npos + 1 wraps to 0 and the whole text is kept.
      std::wstring_view path{name.data()};
      where = narrow(path.substr(path.find_last_of(L"\\/") + 1));
    }
    // For a frame in no module the handle is null, so the "offset" printed after "?" is the full
    // address.
    const auto offset =
        reinterpret_cast<std::uintptr_t>(frames[i]) - reinterpret_cast<std::uintptr_t>(module);
    out += fmt::format("  {}+{:#x}\n", where, offset);
  }
  return out;
}

// The system's walk reads the modules' unwind tables in place; it takes no heap memory.
std::size_t captureAddresses(std::span<void*> out) noexcept {
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(out.size(), 62));
  return CaptureStackBackTrace(0, wanted, out.data(), nullptr);
}

void CrashTrace::prepare() {
  std::array<void*, 4> warm{};
  (void)captureAddresses(warm);

  std::array<HMODULE, std::tuple_size_v<decltype(modules_)>> handles{};
  DWORD needed = 0;
  const HANDLE self = GetCurrentProcess();
  moduleCount_ = 0;
  if (!K32EnumProcessModules(self, handles.data(), static_cast<DWORD>(sizeof handles), &needed)) {
    return;
  }
  // `needed` counts the bytes for all modules, not those stored: 100 modules give 800 with 8-byte
  // handles, and the min holds the loop to the 96 filled in.
  const std::size_t listed = std::min<std::size_t>(needed / sizeof(HMODULE), handles.size());
  for (std::size_t i = 0; i < listed; ++i) {
    MODULEINFO info{};
    std::array<wchar_t, MAX_PATH> path{};
    if (!K32GetModuleInformation(self, handles[i], &info, sizeof info) ||
        GetModuleFileNameW(handles[i], path.data(), static_cast<DWORD>(path.size())) == 0) {
      continue;
    }
    const std::wstring_view full{path.data()};
    const std::string name = narrow(full.substr(full.find_last_of(L"\\/") + 1));
    // A slot is taken only after both queries succeeded, so the table has no gaps.
    Module& m = modules_[moduleCount_++];
    m.base = reinterpret_cast<std::uintptr_t>(info.lpBaseOfDll);
    m.start = m.base;
    m.end = m.base + info.SizeOfImage;
    // An earlier prepare may have left a longer name here; clearing it keeps the new one
    // zero-terminated.
    m.name = {};
    name.copy(m.name.data(), std::min(name.size(), m.name.size() - 1));
  }
}

}  // namespace recomp::sys
