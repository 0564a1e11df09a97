#include <fmt/format.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <type_traits>

#include "sys/fs.h"
#include "sys/os/system_path_windows.h"
#include "sys/os/system_text_windows.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

std::unexpected<Error> failed(std::string_view op, std::string_view path, DWORD code) {
  return fail(fmt::format("{} {}: {}", op, path, systemText(code)));
}

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct FindCloser {
  void operator()(HANDLE h) const { FindClose(h); }
};

bool isLinkEntry(DWORD attributes, DWORD reparseTag) {
  // Symbolic links and junctions point elsewhere; other reparse points (cloud files,
  // deduplicated files) are the entry itself.
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// Opens the file or folder itself (a link is followed) for queries only.
Handle openForQuery(const std::wstring& path) {
  return Handle{CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
}

// The attributes of what `path` names, links followed; nothing when it does not exist.
std::optional<DWORD> attributesOf(std::string_view path) {
  const auto p = systemPath(path);
  if (!p || p->empty()) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(p->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
  // GetFileAttributesW describes a link itself: ask what it leads to.
  const Handle h = openForQuery(*p);
  BY_HANDLE_FILE_INFORMATION info{};
  if (h.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h.get(), &info)) {
    return std::nullopt;
  }
  return info.dwFileAttributes;
}

// Where the text after the last separator (or a drive's colon) begins.
std::size_t baseStart(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/");
  if (sep != std::string_view::npos) return sep + 1;
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

// The final target of a link, which a write replaces so that a linked file stays linked;
// nothing when `path` is no link.
std::optional<std::wstring> linkTarget(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return std::nullopt;
  }
  const Handle h = openForQuery(path);
  if (h.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring target(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFinalPathNameByHandleW(h.get(), target.data(), static_cast<DWORD>(target.size()), 0);
    if (n == 0) return std::nullopt;
    if (n < target.size()) {
      target.resize(n);
      return target;
    }
    target.resize(n);  // n is the size needed, the NUL included
  }
}

// Removes the temporary file unless it was moved into place.
class TempFile {
 public:
  explicit TempFile(std::wstring path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::wstring& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  std::wstring path_;
};

Status writeAll(HANDLE file, std::string_view bytes, std::string_view path) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      return failed("write", path, GetLastError());
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

bool isDir(std::string_view path) {
  const auto attributes = attributesOf(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(std::string_view path) {
  const auto attributes = attributesOf(path);
  return attributes && !(*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::uint64_t> fileSize(std::string_view path) {
  const auto p = systemPath(path);
  if (!p || p->empty()) return std::nullopt;
  const Handle h = openForQuery(*p);  // follows a link to its target
  BY_HANDLE_FILE_INFORMATION info{};
  if (h.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

std::vector<DirEntry> listDir(std::string_view dir) {
  std::vector<DirEntry> out;
  auto pattern = systemPath(dir);
  if (!pattern || pattern->empty()) return out;
  if (pattern->back() != L'\\' && pattern->back() != L'/' && pattern->back() != L':') {
    pattern->push_back(L'\\');
  }
  pattern->push_back(L'*');
  WIN32_FIND_DATAW data{};
  HANDLE first = FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                  nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (first == INVALID_HANDLE_VALUE) return out;
  const std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser> find{first};
  do {
    const std::wstring_view name{data.cFileName};
    if (name == L"." || name == L"..") continue;
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !isLinkEntry(data.dwFileAttributes, data.dwReserved0);
    out.push_back({narrow(name), folder});
  } while (FindNextFileW(find.get(), &data));
  return out;
}

Result<std::string> readFile(std::string_view path, std::uint64_t most) {
  const auto p = systemPath(path);
  if (!p) return failed("open", path, ERROR_INVALID_NAME);
  const Handle file{CreateFileW(p->c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (file.get() == INVALID_HANDLE_VALUE) return failed("open", path, GetLastError());
  std::string out;
  if (LARGE_INTEGER size{}; GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    if (static_cast<std::uint64_t>(size.QuadPart) > most) {
      return failed("read", path, ERROR_FILE_TOO_LARGE);
    }
    out.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
      return failed("read", path, GetLastError());
    }
    if (n == 0) break;
    // A file that grows meanwhile, or one that has no size (a pipe), ends here.
    if (n > most - out.size()) return failed("read", path, ERROR_FILE_TOO_LARGE);
    out.append(buffer, n);
  }
  return out;
}

Status makeDirs(std::string_view path, unsigned /*mode*/) {
  // Windows has no permission bits: a new folder takes its parent's access rules.
  const auto p = systemPath(path);
  if (!p || p->empty()) return failed("mkdir", path, ERROR_INVALID_NAME);
  if (const auto attributes = attributesOf(path)) {
    if (*attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    return failed("mkdir", path, ERROR_ALREADY_EXISTS);
  }
  // The parent first: drop trailing separators, then the last element. A volume's root or a
  // bare drive is no folder to make: creating it fails and reports why.
  std::string_view parent = path;
  while (!parent.empty() && (parent.back() == '\\' || parent.back() == '/'))
    parent.remove_suffix(1);
  parent = parent.substr(0, baseStart(parent));
  while (parent.size() > 1 && (parent.back() == '\\' || parent.back() == '/') &&
         parent[parent.size() - 2] != ':')
    parent.remove_suffix(1);
  if (!parent.empty() && parent.size() < path.size() && !isDir(parent)) {
    if (auto made = makeDirs(parent); !made) return made;
  }
  if (CreateDirectoryW(p->c_str(), nullptr)) return {};
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS && isDir(path)) return {};  // made meanwhile by another
  return failed("mkdir", path, err);
}

Status writeFileAtomic(std::string_view path, std::string_view bytes, unsigned /*mode*/) {
  // Windows has no permission bits: the new file takes the folder's access rules, and the
  // replaced file's attributes go with it.
  const auto p = systemPath(path);
  if (!p || p->empty()) return failed("open", path, ERROR_INVALID_NAME);
  const auto link = linkTarget(*p);
  const std::wstring target = link ? *link : *p;
  const std::string shownTarget = link ? narrow(*link) : std::string{path};

  // A new name in the same folder, created exclusively: never someone else's file, and the
  // move stays on one volume.
  const std::size_t base = baseStart(shownTarget);
  std::random_device random;
  std::optional<TempFile> temp;
  Handle file;
  std::string shownTemp;
  for (int attempt = 0; attempt < 100 && !temp; ++attempt) {
    shownTemp = fmt::format("{}.{}.tmp-{:08x}", shownTarget.substr(0, base),
                            shownTarget.substr(base), random());
    const std::wstring name = systemPath(shownTemp).value_or(std::wstring{});
    file.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() != INVALID_HANDLE_VALUE) {
      temp.emplace(name);
    } else if (const DWORD err = GetLastError(); err != ERROR_FILE_EXISTS) {
      return failed("open", shownTemp, err);
    }
  }
  if (!temp) return failed("open", shownTemp, ERROR_FILE_EXISTS);

  if (auto written = writeAll(file.get(), bytes, shownTemp); !written) return written;
  if (!FlushFileBuffers(file.get())) return failed("sync", shownTemp, GetLastError());
  if (!CloseHandle(file.release())) return failed("close", shownTemp, GetLastError());
  if (!MoveFileExW(temp->path().c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(
        fmt::format("rename {} {}: {}", shownTemp, shownTarget, systemText(GetLastError())));
  }
  temp->keep();
  return {};
}

Status setMode(std::string_view path, unsigned mode) {
  const auto wide = systemPath(path);
  if (!wide) return systemError("chmod", path, ERROR_INVALID_NAME);
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return systemError("chmod", path, GetLastError());
  const DWORD wanted = (mode & 0200) ? (attributes & ~FILE_ATTRIBUTE_READONLY)
                                     : (attributes | FILE_ATTRIBUTE_READONLY);
  if (wanted != attributes && !SetFileAttributesW(wide->c_str(), wanted)) {
    return systemError("chmod", path, GetLastError());
  }
  return {};
}

bool removeFile(std::string_view path) {
  const auto wide = systemPath(path);
  return wide && DeleteFileW(wide->c_str()) != 0;
}

Status renameFile(std::string_view from, std::string_view to) {
  const auto f = systemPath(from);
  const auto t = systemPath(to);
  if (!f || !t)
    return fail(fmt::format("rename {} {}: {}", from, to, systemText(ERROR_INVALID_NAME)));
  if (!MoveFileExW(f->c_str(), t->c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return fail(fmt::format("rename {} {}: {}", from, to, systemText(GetLastError())));
  }
  return {};
}

}  // namespace recomp::sys
