// Room for the crash report on the thread that crashes, also when its own stack has run out.
#pragma once

#include <cstddef>

namespace recomp::sys {

// While it lives, the calling thread has a stack of its own for the crash handler (POSIX: an
// alternate signal stack, which the kernel sets per thread; Windows: a larger guaranteed stack
// for the unhandled-exception filter after a stack overflow). Every thread the program starts
// makes one first thing, so that a stack overflow on it can be reported. Best effort: when the
// memory cannot be had, the thread runs without it.
class CrashStack {
 public:
  CrashStack();
  ~CrashStack();
  CrashStack(const CrashStack&) = delete;
  CrashStack& operator=(const CrashStack&) = delete;

  // Whether the calling thread got the stack (for tests).
  bool installed() const { return installed_; }

 private:
  // The stack the thread had before (a sanitizer's, say), put back at the end.
  struct Previous {
    void* base = nullptr;
    std::size_t size = 0;
    int flags = 0;
  };

  void* mapping_ = nullptr;  // POSIX: a guard page, then the stack
  std::size_t mappingSize_ = 0;
  Previous previous_;
  bool installed_ = false;
};

}  // namespace recomp::sys
