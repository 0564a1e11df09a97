// Direct system calls, for code that runs where the C library's wrappers may not: in a child
// forked from a threaded program before it executes anything, or in a crash handler. Nothing
// here allocates, takes a lock or runs a sanitizer's hooks.
#pragma once

#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace recomp::sys {

// A system call by number; -1 with errno set on failure, as the C library's wrapper reports it.
template <typename... Args>
long directCall(long number, Args... args) {
  return ::syscall(number, args...);
}

// Ends the whole process with `status` at once: no exit handlers, no flushing.
[[noreturn]] inline void exitNow(int status) {
  for (;;)
    directCall(SYS_exit_group, status);
}

// A copy of this process with only the calling thread, as fork makes it, without the C
// library's or a sanitizer's work around it.
inline pid_t forkRaw() {
  return static_cast<pid_t>(directCall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
}

}  // namespace recomp::sys
