#include <windows.h>

#include <utility>

#include "sys/file_lock.h"
#include "sys/os/system_text_windows.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

HANDLE handleOf(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr): stored as such
}

std::unexpected<Error> failed(std::string_view op, const std::string& path, DWORD code) {
  return fail(std::string{op} + " " + path + ": " + systemText(code));
}

}  // namespace

Result<std::optional<FileLock>> FileLock::tryTake(std::string_view path) {
  const std::string p{path};
  if (p.find('\0') != std::string::npos) return failed("open", p, ERROR_FILE_NOT_FOUND);
  // Shared for reading, writing and removal: only the lock keeps owners apart, never the
  // opening. The handle is not inheritable, so a setup that outlives us does not keep it.
  const HANDLE file = CreateFileW(widen(p).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed("open", p, GetLastError());
  FileLock lock{reinterpret_cast<std::intptr_t>(file), p};
  OVERLAPPED at{};  // the first byte, which need not exist
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return std::optional<FileLock>{std::move(lock)};
  }
  const DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return std::nullopt;
  return failed("lock", p, code);
}

void FileLock::release() {
  // Closing the handle ends the lock; the system would do the same when the process ends.
  if (handle_ != -1) CloseHandle(handleOf(std::exchange(handle_, -1)));
}

}  // namespace recomp::sys
