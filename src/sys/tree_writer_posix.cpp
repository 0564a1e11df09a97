// Folders opened relative to the one above with O_NOFOLLOW | O_DIRECTORY, files created with
// O_EXCL | O_NOFOLLOW after unlinking whatever had their name, modes set with fchmod where the
// creation did not already give them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

#include "sys/fs.h"
#include "sys/os/system_error_posix.h"
#include "sys/tree_writer.h"

namespace recomp::sys {
namespace {

// Other writers may make, remove or replace the same name between two calls; a few rounds
// settle it.
constexpr int attempts = 8;

std::unexpected<Error> failed(std::string_view op, const std::string& path, int err) {
  return systemError(std::string{op} + " " + path, err);
}

int descriptor(std::intptr_t handle) {
  return static_cast<int>(handle);
}

// The process's umask, read where reading it does not change it; -1 when it cannot be.
int currentUmask() {
  std::ifstream status{"/proc/self/status"};
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) {
      try {
        return std::stoi(line.substr(6), nullptr, 8);
      } catch (const std::exception&) {
        return -1;
      }
    }
  }
  return -1;
}

// The mask of files made in the folder `fd` below one whose mask is `above`: the same, unless
// the folder has a default access list, which then decides their modes.
int maskBelow(int fd, int above) {
  if (above < 0) return -1;
  if (::fgetxattr(fd, "system.posix_acl_default", nullptr, 0) >= 0) return -1;
  return errno == ENODATA || errno == ENOTSUP ? above : -1;
}

}  // namespace

TreeWriter::Folder::~Folder() {
  if (handle >= 0) ::close(descriptor(handle));
}

Result<TreeWriter::FolderPtr> TreeWriter::openChild(const Folder& parent, std::string_view name,
                                                    const std::string& path) {
  const std::string n{name};
  const int at = descriptor(parent.handle);
  int err = 0;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const int fd = ::openat(at, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return std::make_unique<Folder>(fd, maskBelow(fd, parent.createMask));
    err = errno;
    if (err == ENOENT) {
      if (::mkdirat(at, n.c_str(), 0755) != 0 && errno != EEXIST)
        return failed("mkdir", path, errno);
      continue;
    }
    if (err != ELOOP && err != ENOTDIR) return failed("open", path, err);
    struct stat st {};
    if (::fstatat(at, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (S_ISDIR(st.st_mode)) continue;  // another writer replaced the link meanwhile
    if (!S_ISLNK(st.st_mode)) return failed("mkdir", path, ENOTDIR);  // a file in the way
    // A link is taken away, not followed: a folder is made in its place. Another writer may
    // have done so meanwhile (the name is gone, or a folder already): the next round opens it.
    if (::unlinkat(at, n.c_str(), 0) != 0 && errno != ENOENT && errno != EISDIR) {
      return failed("unlink", path, errno);
    }
  }
  return failed("mkdir", path, err);
}

Result<NewFile> TreeWriter::createIn(const Folder& parent, std::string_view name,
                                     const std::string& path, unsigned mode) {
  const std::string n{name};
  const int at = descriptor(parent.handle);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // O_EXCL fails on any name that exists, a link included, so nothing old is written through.
    const int fd = ::openat(at, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode & 07777));
    if (fd >= 0) {
      const int made = static_cast<int>(mode & 07777);
      const int mask = parent.createMask;
      return NewFile{fd, path, mask >= 0 && (made & mask) == 0 ? made : -1};
    }
    if (errno != EEXIST) return failed("open", path, errno);
    // A file, a hard link or a link: this name goes, other names of the same file stay.
    if (::unlinkat(at, n.c_str(), 0) != 0 && errno != ENOENT) {
      return failed("open", path, errno == EPERM ? EISDIR : errno);
    }
  }
  return failed("open", path, EEXIST);
}

Status TreeWriter::setTimeOf(std::intptr_t handle, std::int64_t seconds, const std::string& path) {
  // Accessed and modified both, as other unpackers leave them.
  const timespec t{.tv_sec = static_cast<time_t>(seconds), .tv_nsec = 0};
  const timespec times[2] = {t, t};
  if (::futimens(descriptor(handle), times) != 0) return failed("utime", path, errno);
  return {};
}

Status TreeWriter::setTimeIn(const Folder& parent, std::string_view name, std::int64_t seconds,
                             const std::string& path) {
  // By its name in the folder above, which is held open: one call, and a link that stood
  // there would only get a time of its own.
  const timespec t{.tv_sec = static_cast<time_t>(seconds), .tv_nsec = 0};
  const timespec times[2] = {t, t};
  if (::utimensat(descriptor(parent.handle), std::string{name}.c_str(), times,
                  AT_SYMLINK_NOFOLLOW) != 0) {
    return failed("utime", path, errno);
  }
  return {};
}

Result<TreeWriter> TreeWriter::open(std::string_view root) {
  std::string path{root};
  if (path.find('\0') != std::string::npos) return failed("mkdir", path, EINVAL);
  while (path.size() > 1 && path.ends_with('/'))
    path.pop_back();
  const std::size_t slash = path.rfind('/');
  const std::string parentPath = slash == std::string::npos ? "."
                                 : slash == 0               ? "/"
                                                            : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    // The root of the file system, or a name that cannot be replaced: taken as it stands.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failed("open", path, errno);
    return TreeWriter{std::make_shared<const Folder>(fd, maskBelow(fd, currentUmask())), path};
  }
  if (auto made = makeDirs(parentPath, 0755); !made) return std::unexpected(made.error());
  const int parentFd = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return failed("open", parentPath, errno);
  // The folder's own default list, not its parent's, decides: a mask the child then checks.
  const Folder parent{parentFd, currentUmask()};
  auto folder = openChild(parent, name, path);
  if (!folder) return std::unexpected(folder.error());
  return TreeWriter{std::shared_ptr<const Folder>{std::move(*folder)}, path};
}

Status NewFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(descriptor(handle_), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed("write", path_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status NewFile::setMode(unsigned mode) {
  if (static_cast<int>(mode & 07777) == madeWith_) return {};
  if (::fchmod(descriptor(handle_), static_cast<mode_t>(mode & 07777)) != 0) {
    return failed("chmod", path_, errno);
  }
  return {};
}

Status NewFile::close() {
  if (handle_ < 0) return {};
  if (::close(descriptor(std::exchange(handle_, -1))) != 0) return failed("close", path_, errno);
  return {};
}

}  // namespace recomp::sys
