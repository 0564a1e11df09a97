/*
 * Implements File over a Win32 handle, with INVALID_HANDLE_VALUE standing for no file. The opening
 * methods differ in disposition and sharing, and the sharing mode alone is what makes a file held:
 * there is no separate lock call. Writes go on from the handle's own file pointer, while reads
 * name their offset. Failures are turned into errors from GetLastError, so it must be read before
 * another system call can change it.
 */
#include <windows.h>

#include <algorithm>
#include <utility>

#include "sys/file.h"
#include "sys/fs.h"
#include "sys/os/system_path_windows.h"
#include "sys/os/system_text_windows.h"

namespace recomp::sys {
namespace {

// A held file is shared for reading only, so no other process can write or remove it while it
// is open.
HANDLE openWide(const std::string& path, DWORD disposition, DWORD attributes, bool held = false) {
  const auto wide = systemPath(path);
  if (!wide) {
    // No system call has failed here, so the code is set by hand for callers that read
    // GetLastError after an invalid handle.
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const DWORD sharing =
      held ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  return CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, disposition,
                     attributes, nullptr);
}

}  // namespace

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)close();
    // The source is left without a handle, so its destructor closes nothing.
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    path_ = std::move(other.path_);
  }
  return *this;
}

File::~File() {
  (void)close();
}

bool File::isOpen() const {
  return handle_ != INVALID_HANDLE_VALUE;
}

Result<File> File::open(std::string_view path, unsigned mode, bool fresh) {
  File f;
  f.path_ = std::string{path};
  // Only the owner's write bit has a meaning here: without it the file is read-only.
  const DWORD attributes = (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  // CREATE_NEW fails when the file exists, while CREATE_ALWAYS empties it.
  f.handle_ = openWide(f.path_, fresh ? CREATE_NEW : CREATE_ALWAYS, attributes);
  if (f.handle_ == INVALID_HANDLE_VALUE) return systemError("open", path, GetLastError());
  return f;
}

Result<std::optional<File>> File::openTemp(std::string path, bool held) {
  File f;
  f.path_ = std::move(path);
  f.handle_ = openWide(f.path_, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, held);
  if (f.handle_ != INVALID_HANDLE_VALUE) return std::optional<File>{std::move(f)};
  // A taken name is no error: the empty result makes makeTemp draw another one.
  if (GetLastError() == ERROR_FILE_EXISTS) return std::nullopt;
  return systemError("open", f.path_, GetLastError());
}

Result<File> File::openHeld(std::string_view path) {
  File f;
  f.path_ = std::string{path};
  const auto wide = systemPath(f.path_);
  if (!wide) return systemError("open", path, ERROR_INVALID_NAME);
  // Sharing for reading only makes a second openHeld fail while this handle is open, since it asks
  // for write access. FILE_FLAG_OPEN_REPARSE_POINT opens a link itself and not its target.
  f.handle_ =
      CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (f.handle_ == INVALID_HANDLE_VALUE) return systemError("open", path, GetLastError());
  // The handle is not in an append mode: the pointer is put at the end once, and later writes
  // advance it from there.
  if (!SetFilePointerEx(f.handle_, LARGE_INTEGER{}, nullptr, FILE_END)) {
    return systemError("seek", path, GetLastError());
  }
  return f;
}

Result<File> File::openRead(std::string_view path) {
  File f;
  f.path_ = std::string{path};
  const auto wide = systemPath(f.path_);
  if (!wide) return systemError("open", path, ERROR_INVALID_NAME);
  f.handle_ = CreateFileW(wide->c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f.handle_ == INVALID_HANDLE_VALUE) return systemError("open", path, GetLastError());
  return f;
}

Result<std::size_t> File::readAt(std::uint64_t offset, std::span<char> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::uint64_t at = offset + done;
    // The offset goes in through OVERLAPPED although the handle is synchronous; ReadFile then
    // starts there and waits for the result.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    // ReadFile takes a 32-bit length, so a larger size would be cut by the cast. With 1 GiB at
    // most per call, a 3 GiB buffer takes at least three rounds.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, out.data() + done, chunk, &got, &where)) {
      // With an explicit offset, a read that starts at or past the end fails with this code, which
      // here means a short count and not an error.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return systemError("read", path_, GetLastError());
    }
    if (got == 0) break;  // the end of the file
    done += got;
  }
  return done;
}

Status File::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) {
      return systemError("write", path_, GetLastError());
    }
    // Only what the system took is dropped, so a partial write continues with the rest.
    bytes.remove_prefix(written);
  }
  return {};
}

Status File::truncate() {
  // SetEndOfFile cuts at the current pointer, so the move to the start must come first; it also
  // places the next write at byte 0.
  if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
    return systemError("truncate", path_, GetLastError());
  }
  return {};
}

Status File::close() {
  if (handle_ == INVALID_HANDLE_VALUE) return {};
  // The handle is forgotten before the result is known, so a failed close is not tried again by
  // the destructor.
  if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
    return systemError("close", path_, GetLastError());
  }
  return {};
}

bool removeIfUnheld(std::string_view path) {
  return removeFile(path);  // fails with a sharing violation while a writer holds it
}

}  // namespace recomp::sys
