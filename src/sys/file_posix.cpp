#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "sys/file.h"

namespace recomp::sys {
namespace {

std::unexpected<Error> systemError(std::string_view op, std::string_view path, int err) {
  return fail(std::string{op} + " " + std::string{path} + ": " + std::strerror(err));
}

}  // namespace

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the file.
  if (this != &other) {
    (void)close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

File::~File() {
  (void)close();
}

bool File::isOpen() const {
  return fd_ >= 0;
}

Result<File> File::open(std::string_view path, unsigned mode, bool fresh) {
  File f;
  f.path_ = std::string{path};
  // With O_EXCL an existing name, even a dangling link, fails with EEXIST instead of being opened.
  const int how = O_RDWR | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL : O_TRUNC);
  f.fd_ = ::open(f.path_.c_str(), how, static_cast<mode_t>(mode));
  if (f.fd_ < 0) return systemError("open", path, errno);
  return f;
}

// An exclusive lock on the whole file, owned by the open file (not the process, so that two
// opens in one process exclude each other too) and gone when it is closed or its process ends.
bool lockWhole(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

// Whether `path` still names the file open as `fd`.
bool namesOpenFile(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

Result<std::optional<File>> File::openTemp(std::string path, bool held) {
  File f;
  f.path_ = std::move(path);
  f.fd_ = ::open(f.path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (f.fd_ < 0) {
    if (errno == EEXIST) return std::nullopt;
    return systemError("open", f.path_, errno);
  }
  if (held) {
    // Between the open and the lock, a cleaner may have found the file unheld and removed it:
    // then another name is taken.
    if (!lockWhole(f.fd_) || !namesOpenFile(f.path_, f.fd_)) {
      return std::nullopt;
    }
  }
  return std::optional<File>{std::move(f)};
}

Result<File> File::openHeld(std::string_view path) {
  File f;
  f.path_ = std::string{path};
  f.fd_ = ::open(f.path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (f.fd_ < 0) return systemError("open", path, errno);
  if (!lockWhole(f.fd_)) return systemError("lock", path, errno);
  return f;
}

Result<File> File::openRead(std::string_view path) {
  File f;
  f.path_ = std::string{path};
  if (f.path_.find('\0') != std::string::npos) return systemError("open", path, ENOENT);
  f.fd_ = ::open(f.path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd_ < 0) return systemError("open", path, errno);
  return f;
}

Result<std::size_t> File::readAt(std::uint64_t offset, std::span<char> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("read", path_, errno);
    }
    if (n == 0) break;  // the end of the file
    done += static_cast<std::size_t>(n);
  }
  return done;
}

Status File::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("write", path_, errno);
    }
    // One call may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status File::truncate() {
  // Writes of an append-only file go to the end, which is then its start again.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0) {
    return systemError("truncate", path_, errno);
  }
  return {};
}

Status File::close() {
  if (fd_ < 0) return {};
  // The descriptor is forgotten before the result is known: after a failed close its number may
  // already belong to another file, which a second close would hit.
  const int rc = ::close(std::exchange(fd_, -1));
  if (rc != 0) return systemError("close", path_, errno);
  return {};
}

bool removeIfUnheld(std::string_view path) {
  const std::string p{path};
  // A write lock needs a file open for writing.
  const int fd = ::open(p.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // The lock taken, no writer holds the file; it must still be the file the path names.
  const bool unheld = lockWhole(fd) && namesOpenFile(p, fd);
  const bool removed = unheld && ::unlink(p.c_str()) == 0;
  ::close(fd);
  return removed;
}

}  // namespace recomp::sys
