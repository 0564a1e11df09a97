// Open-file-description locks, not the classic record locks: those belong to the process, go
// when any of its descriptors of the file closes, and do not keep two owners within one process
// apart. Like flock's, these belong to the open file and end with its last descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "sys/file_lock.h"
#include "sys/os/system_error_posix.h"

namespace recomp::sys {

Result<std::optional<FileLock>> FileLock::tryTake(std::string_view path) {
  const std::string p{path};
  if (p.find('\0') != std::string::npos) return systemError("open " + p, ENOENT);
  // Close-on-exec: a setup that outlives us must not keep the lock.
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return systemError("open " + p, errno);
  FileLock lock{fd, p};
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from the start, l_len 0: to the end, however long
  int rc = 0;
  do {
    rc = ::fcntl(fd, F_OFD_SETLK, &whole);
  } while (rc != 0 && errno == EINTR);
  const int error = errno;
  if (rc == 0) return std::optional<FileLock>{std::move(lock)};
  if (error == EAGAIN || error == EACCES) return std::nullopt;
  return systemError("lock " + p, error);
}

void FileLock::release() {
  // Closing the only descriptor of the open file ends the lock.
  if (handle_ >= 0) ::close(static_cast<int>(std::exchange(handle_, -1)));
}

}  // namespace recomp::sys
