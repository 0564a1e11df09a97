#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "sys/fs.h"

namespace recomp::sys {
namespace {

// A path for the C interface; a NUL inside would silently cut it, so such a path names
// nothing.
std::optional<std::string> cPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string{path};
}

std::unexpected<Error> failed(std::string_view op, std::string_view path, int err) {
  return fail(fmt::format("{} {}: {}", op, path, std::strerror(err)));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  // Closes now, so that a late write error reported by close is seen.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

bool statOf(std::string_view path, struct stat& st) {
  const auto p = cPath(path);
  return p && ::stat(p->c_str(), &st) == 0;
}

Status writeAll(int fd, std::string_view bytes, std::string_view path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed("write", path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Makes one folder whose parent exists; an existing folder counts as made.
Status makeDir(const std::string& path, unsigned mode) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return {};
  const int err = errno;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return failed("mkdir", path, err);
}

// The file that a write to `path` should replace: the target of a link, so that a linked
// file stays linked.
std::string replaceTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> resolved{::realpath(path.c_str(), nullptr),
                                                       &std::free};
  return resolved ? std::string{resolved.get()} : path;
}

// Removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

void syncDir(const std::string& dir) {
  const Fd fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.get() >= 0) ::fsync(fd.get());  // best effort: the rename itself has happened
}

}  // namespace

bool isDir(std::string_view path) {
  struct stat st {};
  return statOf(path, st) && S_ISDIR(st.st_mode);
}

bool fileExists(std::string_view path) {
  struct stat st {};
  return statOf(path, st) && !S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> fileSize(std::string_view path) {
  struct stat st {};
  if (!statOf(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::vector<DirEntry> listDir(std::string_view dir) {
  std::vector<DirEntry> out;
  const auto p = cPath(dir);
  if (!p) return out;
  const std::unique_ptr<DIR, DirCloser> d{::opendir(p->c_str())};
  if (!d) return out;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool folder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      // Some file systems do not say; ask about the entry itself, not a link's target.
      struct stat st {};
      const std::string full = *p + "/" + std::string{name};
      folder = ::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    out.push_back({std::string{name}, folder});
  }
  return out;
}

Result<std::string> readFile(std::string_view path, std::uint64_t most) {
  const auto p = cPath(path);
  if (!p) return failed("open", path, EINVAL);
  const Fd fd{::open(p->c_str(), O_RDONLY | O_CLOEXEC)};
  if (fd.get() < 0) return failed("open", path, errno);
  std::string out;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<std::uint64_t>(st.st_size) > most) return failed("read", path, EFBIG);
    out.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed("read", path, errno);
    }
    // A file that grows meanwhile, or one that has no size (a pipe), ends here.
    if (static_cast<std::uint64_t>(n) > most - out.size()) return failed("read", path, EFBIG);
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

Status makeDirs(std::string_view path, unsigned mode) {
  const auto p = cPath(path);
  if (!p) return failed("mkdir", path, EINVAL);
  struct stat st {};
  if (::stat(p->c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return failed("mkdir", path, ENOTDIR);
  }
  // The parent first: drop trailing slashes, then the last element and its slashes.
  std::size_t end = p->size();
  while (end > 0 && (*p)[end - 1] == '/')
    --end;
  while (end > 0 && (*p)[end - 1] != '/')
    --end;
  while (end > 1 && (*p)[end - 1] == '/')
    --end;
  if (end > 0 && !(end == 1 && (*p)[0] == '/')) {
    if (auto made = makeDirs(std::string_view{*p}.substr(0, end), mode); !made) return made;
  }
  return makeDir(*p, mode);
}

Status writeFileAtomic(std::string_view path, std::string_view bytes, unsigned mode) {
  const auto p = cPath(path);
  if (!p) return failed("open", path, EINVAL);
  const std::string target = replaceTarget(*p);

  std::optional<mode_t> keepMode;
  if (struct stat st{}; ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    keepMode = st.st_mode & 07777;
  }

  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  // A new name in the same folder, created exclusively: never someone else's file, and the
  // rename stays on one file system. Opened with `mode` so that the umask applies as usual.
  std::random_device random;
  std::optional<TempFile> temp;
  int fdNumber = -1;
  for (int attempt = 0; attempt < 100 && fdNumber < 0; ++attempt) {
    std::string name = fmt::format("{}/.{}.tmp-{:08x}", dir, base, random());
    fdNumber =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fdNumber >= 0) {
      temp.emplace(std::move(name));
    } else if (errno != EEXIST) {
      return failed("open", name, errno);
    }
  }
  if (!temp) return failed("open", fmt::format("{}/.{}.tmp-*", dir, base), EEXIST);
  Fd fd{fdNumber};

  if (auto written = writeAll(fd.get(), bytes, temp->path()); !written) return written;
  if (keepMode && ::fchmod(fd.get(), *keepMode) != 0) return failed("chmod", temp->path(), errno);
  if (::fsync(fd.get()) != 0) return failed("sync", temp->path(), errno);
  if (fd.close() != 0) return failed("close", temp->path(), errno);
  if (::rename(temp->path().c_str(), target.c_str()) != 0) {
    return fail(fmt::format("rename {} {}: {}", temp->path(), target, std::strerror(errno)));
  }
  temp->keep();
  syncDir(dir);
  return {};
}

Status setMode(std::string_view path, unsigned mode) {
  const auto p = cPath(path);
  if (!p) return failed("chmod", path, EINVAL);
  if (::chmod(p->c_str(), static_cast<mode_t>(mode)) != 0) return failed("chmod", path, errno);
  return {};
}

bool removeFile(std::string_view path) {
  const auto p = cPath(path);
  return p && ::unlink(p->c_str()) == 0;
}

Status renameFile(std::string_view from, std::string_view to) {
  const auto f = cPath(from);
  const auto t = cPath(to);
  if (!f || !t) return fail(fmt::format("rename {} {}: {}", from, to, std::strerror(EINVAL)));
  if (::rename(f->c_str(), t->c_str()) != 0) {
    return fail(fmt::format("rename {} {}: {}", from, to, std::strerror(errno)));
  }
  return {};
}

}  // namespace recomp::sys
