#include <windows.h>

#include "sys/crash_stack.h"

namespace recomp::sys {
namespace {

// What the unhandled-exception filter may still use after a stack overflow: it formats into
// memory of its own and walks the stack, which takes a few pages.
constexpr ULONG stackGuarantee = 64 * 1024;

}  // namespace

CrashStack::CrashStack() {
  ULONG size = stackGuarantee;
  installed_ = SetThreadStackGuarantee(&size) != 0;
}

// The guarantee cannot be lowered again, and ends with the thread.
CrashStack::~CrashStack() = default;

}  // namespace recomp::sys
