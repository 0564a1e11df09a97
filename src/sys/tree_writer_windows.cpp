// Every element opened as itself (FILE_FLAG_OPEN_REPARSE_POINT): a reparse point (a symbolic
// link, a junction, anything else) where a folder or file goes is removed, never entered. An
// open folder is held without FILE_SHARE_DELETE, so it cannot be moved away or replaced while
// names below it are used. Files are created with CREATE_NEW after the old name is deleted
// through a handle of its own, so another name of the same file keeps its bytes.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "sys/fs.h"
#include "sys/os/handle_windows.h"
#include "sys/os/system_path_windows.h"
#include "sys/os/system_text_windows.h"
#include "sys/os/utf16.h"
#include "sys/tree_writer.h"

namespace recomp::sys {
namespace {

// Other writers may make, remove or replace the same name between two calls; a few rounds
// settle it.
constexpr int attempts = 8;

// Every path this file hands to the system goes through here, in the extended-length form
// that long paths need; a path holding a NUL becomes one that names nothing.
std::wstring systemForm(const std::string& path) {
  return systemPath(path).value_or(std::wstring{});
}

std::unexpected<Error> failed(std::string_view op, const std::string& path, DWORD code) {
  return fail(std::string{op} + " " + path + ": " + systemText(code));
}

HANDLE handleOf(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

std::optional<DWORD> attributesOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return info.dwFileAttributes;
}

// Deletes the file, link or junction named `w` itself, through a handle that does not follow
// it; a real folder there is an error.
Status removeName(const std::wstring& w, const std::string& path) {
  Handle h{CreateFileW(w.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr)};
  if (!h) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return {};  // gone meanwhile
    return failed("remove", path, err);
  }
  const auto attributes = attributesOf(h.get());
  if (!attributes) return failed("remove", path, GetLastError());
  const bool link = *attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
    return failed("open", path, ERROR_ACCESS_DENIED);  // what opening a folder as a file says
  }
  if (*attributes & FILE_ATTRIBUTE_READONLY) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic)) {
      return failed("remove", path, GetLastError());
    }
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    return failed("remove", path, GetLastError());
  }
  return {};  // deleted as the handle closes
}

}  // namespace

TreeWriter::Folder::~Folder() {
  if (handle != 0 && handle != -1) CloseHandle(handleOf(handle));
}

Result<TreeWriter::FolderPtr> TreeWriter::openChild(const Folder& /*parent*/,
                                                    std::string_view /*name*/,
                                                    const std::string& path) {
  // The parent is held open, so `path` leads through it.
  const std::wstring w = systemForm(path);
  DWORD err = 0;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // FILE_WRITE_ATTRIBUTES for the folder's time, set through this handle.
    Handle h{CreateFileW(
        w.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (!h) {
      err = GetLastError();
      if (err != ERROR_FILE_NOT_FOUND) return failed("open", path, err);
      if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return failed("mkdir", path, GetLastError());
      }
      continue;
    }
    const auto attributes = attributesOf(h.get());
    if (!attributes) return failed("open", path, GetLastError());
    if (!(*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      if (!(*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return failed("mkdir", path, ERROR_ALREADY_EXISTS);  // a file in the way
      }
      return std::make_unique<Folder>(reinterpret_cast<std::intptr_t>(h.release()));
    }
    // A link or junction is taken away, not entered: a folder is made in its place. Another
    // writer may be doing the same, so a failure counts only once the rounds are used up: the
    // next round finds the folder the other made.
    h.reset();
    if (auto removed = removeName(w, path); !removed && attempt + 1 == attempts) {
      return std::unexpected(removed.error());
    }
  }
  return failed("mkdir", path, err != 0 ? err : ERROR_ALREADY_EXISTS);
}

Result<NewFile> TreeWriter::createIn(const Folder& /*parent*/, std::string_view /*name*/,
                                     const std::string& path, unsigned /*mode*/) {
  const std::wstring w = systemForm(path);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // CREATE_NEW fails on any name that exists, a link included, so nothing old is written
    // through.
    Handle h{CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (h) return NewFile{reinterpret_cast<std::intptr_t>(h.release()), path};
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return failed("open", path, err);
    if (auto removed = removeName(w, path); !removed) return std::unexpected(removed.error());
  }
  return failed("open", path, ERROR_FILE_EXISTS);
}

Status TreeWriter::setTimeOf(std::intptr_t handle, std::int64_t seconds, const std::string& path) {
  // FILETIME counts 100 ns from 1601.
  constexpr std::int64_t from1601 = 11644473600;
  const auto ticks = static_cast<std::uint64_t>((seconds + from1601) * 10000000);
  FILETIME t{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  if (!SetFileTime(handleOf(handle), nullptr, nullptr, &t)) {
    return failed("utime", path, GetLastError());
  }
  return {};
}

Status TreeWriter::setTimeIn(const Folder& parent, std::string_view name, std::int64_t seconds,
                             const std::string& path) {
  auto folder = openChild(parent, name, path);
  if (!folder) return std::unexpected(folder.error());
  return setTimeOf((*folder)->handle, seconds, path);
}

Result<TreeWriter> TreeWriter::open(std::string_view root) {
  std::string path{root};
  if (path.find('\0') != std::string::npos) return failed("mkdir", path, ERROR_INVALID_NAME);
  while (path.size() > 1 && (path.ends_with('\\') || path.ends_with('/')) &&
         path[path.size() - 2] != ':')
    path.pop_back();
  const std::size_t sep = path.find_last_of("\\/");
  const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  if (sep == std::string::npos || name.empty() || name == "." || name == ".." ||
      name.find(':') != std::string::npos) {
    // A volume's root, or a name that cannot be replaced: taken as it stands.
    if (auto made = makeDirs(path, 0755); !made) return std::unexpected(made.error());
    Handle h{CreateFileW(systemForm(path).c_str(),
                         FILE_LIST_DIRECTORY | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (!h) return failed("open", path, GetLastError());
    return TreeWriter{std::make_shared<const Folder>(reinterpret_cast<std::intptr_t>(h.release())),
                      path};
  }
  const std::string parentPath = path.substr(0, sep == 2 && path[1] == ':' ? 3 : sep);
  if (auto made = makeDirs(parentPath, 0755); !made) return std::unexpected(made.error());
  const Folder parent{0};
  auto folder = openChild(parent, name, path);
  if (!folder) return std::unexpected(folder.error());
  return TreeWriter{std::shared_ptr<const Folder>{std::move(*folder)}, path};
}

Status NewFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handleOf(handle_), bytes.data(), chunk, &written, nullptr)) {
      return failed("write", path_, GetLastError());
    }
    bytes.remove_prefix(written);
  }
  return {};
}

Status NewFile::setMode(unsigned mode) {
  // Made with FILE_ATTRIBUTE_NORMAL: only a mode without the owner's write bit changes it.
  if (mode & 0200) return {};
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_READONLY;
  if (!SetFileInformationByHandle(handleOf(handle_), FileBasicInfo, &basic, sizeof basic)) {
    return failed("chmod", path_, GetLastError());
  }
  return {};
}

Status NewFile::close() {
  if (handle_ == -1) return {};
  if (!CloseHandle(handleOf(std::exchange(handle_, -1)))) {
    return failed("close", path_, GetLastError());
  }
  return {};
}

}  // namespace recomp::sys
