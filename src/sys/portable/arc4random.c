// The portable Linux build's stand-in for glibc's arc4random, which glibc has only since 2.36.
// The linker sends the static libstdc++'s calls (std::random_device takes its seeds there)
// to this one instead (-Wl,--wrap=arc4random), so the executable starts on glibc 2.35 too.
// The same kernel source, read through getrandom (glibc 2.25).
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/types.h>

uint32_t __wrap_arc4random(void);  // NOLINT(bugprone-reserved-identifier): the linker's name

uint32_t __wrap_arc4random(void) {  // NOLINT(bugprone-reserved-identifier)
  uint32_t value = 0;
  unsigned char* at = (unsigned char*)&value;
  size_t left = sizeof value;
  while (left > 0) {
    const ssize_t got = getrandom(at, left, 0);
    if (got > 0) {
      at += got;
      left -= (size_t)got;
    } else if (errno != EINTR) {
      abort();  // as arc4random: no result is better than a predictable one
    }
  }
  return value;
}
