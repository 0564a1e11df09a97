// A wait status as a process's code. Plain arithmetic on the status, so a forked child may use
// it before it executes anything.
#pragma once

#include <sys/wait.h>

namespace recomp::sys {

// The exit status, or 128 + the number of the signal that ended the process.
inline int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace recomp::sys
