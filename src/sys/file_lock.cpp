/*
 * A move leaves -1 behind, so only one object releases a lock; assignment first releases the lock
 * its target held.
 */
#include "sys/file_lock.h"

#include <utility>

namespace recomp::sys {

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileLock::~FileLock() {
  release();
}

}  // namespace recomp::sys
