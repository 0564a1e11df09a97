// An exclusive lock that the operating system holds on a file for one owner: this object, until
// it goes or the process ends, however it ends. Nothing is left behind that could block a later
// owner, and two owners conflict even within one process. Programs started meanwhile do not
// inherit it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::sys {

class FileLock {
 public:
  // Takes the lock on the file at `path` (created empty when missing; its folder must exist)
  // without waiting: nothing when another owner holds it, an error when the file cannot be
  // opened or the system refuses the lock for another reason.
  static Result<std::optional<FileLock>> tryTake(std::string_view path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  const std::string& path() const { return path_; }

 private:
  FileLock(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void release();

  // The open file that carries the lock: a descriptor, or a Windows handle; -1 for none.
  std::intptr_t handle_ = -1;
  std::string path_;
};

}  // namespace recomp::sys
