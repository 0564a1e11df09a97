#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/paths.h"
#include "sys/disk_space.h"
#include "sys/os/system_error_posix.h"

namespace recomp::sys {
namespace {

std::string parentOf(const std::string& path) {
  return cleanPath(path + "/..");
}

// The nearest existing folder at or above `path` (made absolute first, so "" and "a/b" work).
Result<std::string> existingAncestor(std::string_view path) {
  std::string at = cleanPath(path);
  struct stat st {};
  while (::stat(at.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return systemError("stat " + at, errno);
    const std::string up = parentOf(at);
    if (up == at) return systemError("stat " + at, errno);
    at = up;
  }
  return at;
}

// The folder where the file system of `at` begins: the highest parent on the same device.
std::string mountPoint(std::string at) {
  struct stat here {};
  if (::stat(at.c_str(), &here) != 0) return at;
  for (;;) {
    const std::string up = parentOf(at);
    struct stat above {};
    if (up == at || ::stat(up.c_str(), &above) != 0 || above.st_dev != here.st_dev) return at;
    at = up;
  }
}

}  // namespace

Result<DiskSpace> diskSpace(std::string_view path) {
  std::string start{path};
  if (!isAbsolutePath(path)) {
    std::error_code ec;
    start = joinPath({std::filesystem::current_path(ec).string(), path});
  }
  auto at = existingAncestor(start);
  if (!at) return std::unexpected(at.error());
  struct statvfs fs {};
  if (::statvfs(at->c_str(), &fs) != 0) return systemError("statfs " + *at, errno);
  return DiskSpace{.drive = mountPoint(*at),
                   .free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize};
}

}  // namespace recomp::sys
