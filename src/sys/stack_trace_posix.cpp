/*
 * Walks the calling thread's stack with backtrace, for two uses. stackTrace turns the frames into
 * text at once and allocates on the way. For a crash handler, prepare must run first: it copies
 * the address ranges and names of the loaded modules into the object's fixed arrays, against which
 * the bare addresses from captureAddresses are matched later. A module loaded after prepare is not
 * in that table.
 */
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/paths.h"
#include "sys/stack_trace.h"

namespace recomp::sys {

std::string stackTrace() {
  std::array<void*, 64> frames{};
  const int n = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  // One malloc'd block holds the pointers and their texts, so a single free releases both. When it
  // is null, each frame prints as "?".
  std::unique_ptr<char*, decltype(&std::free)> names{::backtrace_symbols(frames.data(), n),
                                                     &std::free};
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "  ";
    out += names ? names.get()[i] : "?";
    out += '\n';
  }
  return out;
}

// backtrace walks with the unwinder, which finds a frame's unwind data without allocating or
// taking the loader's lock once it is loaded.
std::size_t captureAddresses(std::span<void*> out) noexcept {
  const int n = ::backtrace(out.data(), static_cast<int>(out.size()));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void CrashTrace::prepare() {
  // The first walk loads the unwinder's library, which allocates.
  std::array<void*, 4> warm{};
  ::backtrace(warm.data(), static_cast<int>(warm.size()));

  std::array<char, 4096> self{};
  // readlink adds no terminating zero and returns -1 on failure, which the max below turns into an
  // empty name.
  const ssize_t selfLength = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  const std::string_view selfName = fileName(
      std::string_view{self.data(), static_cast<std::size_t>(std::max<ssize_t>(selfLength, 0))});

  struct Listing {
    CrashTrace* trace;
    std::string_view selfName;
  } listing{this, selfName};
  moduleCount_ = 0;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& [trace, selfName] = *static_cast<Listing*>(data);
        // A nonzero return ends the iteration, so modules beyond the table's size stay unlisted.
        if (trace->moduleCount_ == trace->modules_.size()) return 1;
        Module m;
        // With start at the top and end at 0, a module without a loadable segment keeps start >=
        // end and is skipped.
        m.start = UINTPTR_MAX;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          m.start = std::min<std::uintptr_t>(m.start, info->dlpi_addr + segment.p_vaddr);
          m.end =
              std::max<std::uintptr_t>(m.end, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
        }
        if (m.start >= m.end) return 0;
        m.base = info->dlpi_addr;
        // The program itself has no name in the list.
        const std::string_view name =
            info->dlpi_name && *info->dlpi_name ? fileName(info->dlpi_name) : selfName;
        // At most 63 characters are copied; the zero-filled array keeps the name terminated.
        name.copy(m.name.data(), std::min(name.size(), m.name.size() - 1));
        trace->modules_[trace->moduleCount_++] = m;
        return 0;
      },
      &listing);
}

}  // namespace recomp::sys
