/*
 * Appends one entry to a file with a single open, write and close.
 */
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "sys/append_file.h"

namespace recomp::sys {

bool appendOnce(std::string_view path, std::string_view bytes, unsigned mode) {
  const int fd = ::open(std::string{path}.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  if (fd < 0) return false;
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  // Runs after a failed write too, so the descriptor is released; a partial write counts as
  // failure below.
  const bool closed = ::close(fd) == 0;
  return written == static_cast<ssize_t>(bytes.size()) && closed;
}

}  // namespace recomp::sys
