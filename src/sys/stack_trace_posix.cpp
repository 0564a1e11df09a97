#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "sys/stack_trace.h"

namespace recomp::sys {

std::string stackTrace() {
  std::array<void*, 64> frames{};
  const int n = ::backtrace(frames.data(), static_cast<int>(frames.size()));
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

}  // namespace recomp::sys
