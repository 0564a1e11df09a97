#include "sys/stack_trace.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace recomp::sys {

// The return addresses of the calling thread, innermost first; neither allocates nor locks
// once CrashTrace::prepare has run (stack_trace_posix.cpp / stack_trace_windows.cpp).
std::size_t captureAddresses(std::span<void*> out) noexcept;

CrashFrame CrashTrace::locate(const void* address) const noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (std::size_t i = 0; i < moduleCount_; ++i) {
    const Module& m = modules_[i];
    if (at >= m.start && at < m.end) return {m.name.data(), at - m.base};
  }
  return {nullptr, at};
}

std::size_t CrashTrace::capture(std::span<CrashFrame> out, const void* from) const noexcept {
  std::array<void*, 64> raw;
  const std::size_t count = captureAddresses(raw);
  const auto all = std::span{raw}.first(count);
  const auto start = std::ranges::find(all, from);
  const auto kept = start == all.end() ? all : std::span{start, all.end()};
  const std::size_t n = std::min(kept.size(), out.size());
  for (std::size_t i = 0; i < n; ++i)
    out[i] = locate(kept[i]);
  return n;
}

}  // namespace recomp::sys
