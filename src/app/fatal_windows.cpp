#include <windows.h>

#include <fmt/format.h>

#include "app/fatal.h"

namespace recomp::app {
namespace {

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  const char* what = "exception";
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: what = "access violation"; break;
    case EXCEPTION_STACK_OVERFLOW: what = "stack overflow"; break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO: what = "integer divide by zero"; break;
    case EXCEPTION_ILLEGAL_INSTRUCTION: what = "illegal instruction"; break;
    default: break;
  }
  panic(fmt::format("{} (code {:#010x})", what, code));
}

}  // namespace

void installPlatformGuard() { SetUnhandledExceptionFilter(onUnhandledException); }

}  // namespace recomp::app
