// The calling thread's stack, as text for a crash report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace recomp::sys {

// One frame per line, innermost first. Allocates: for reports made outside a signal handler
// (an uncaught exception).
std::string stackTrace();

// Where one return address lies: as an offset into a module that was loaded when the walker was
// prepared, or as the bare address.
struct CrashFrame {
  const char* module = nullptr;  // the module's file name without folder; null when unknown
  std::uintptr_t address = 0;    // offset into `module`, or the address itself
};

// A stack walker for a crash handler, where the crash may have come from inside the allocator
// with its lock held: `prepare` does at start-up everything that allocates or locks (loading the
// unwinder, listing the loaded modules), so that `capture` does neither.
class CrashTrace {
 public:
  constexpr CrashTrace() = default;

  void prepare();

  // The calling thread's frames, innermost first, into `out`; the number written. When `from`
  // (the instruction that failed) is among them, the frames before it (the handler's own) are
  // left out.
  std::size_t capture(std::span<CrashFrame> out, const void* from) const noexcept;

 private:
  struct Module {
    std::uintptr_t start = 0, end = 0;  // the addresses it occupies
    std::uintptr_t base = 0;            // what offsets are counted from
    std::array<char, 64> name{};
  };

  CrashFrame locate(const void* address) const noexcept;

  std::array<Module, 96> modules_{};
  std::size_t moduleCount_ = 0;
};

}  // namespace recomp::sys
