// Keeping the computer from its idle sleep while a long job runs. The display may still turn
// off: only the system's sleep is held off.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "core/error.h"

namespace recomp::sys {

// The hold: released when its owner goes, however the job ended.
class AwakeHold {
 public:
  AwakeHold() = default;  // holds nothing
  explicit AwakeHold(std::move_only_function<void()> release) : release_(std::move(release)) {}
  AwakeHold(AwakeHold&& other) noexcept : release_(std::exchange(other.release_, nullptr)) {}
  AwakeHold& operator=(AwakeHold&& other) noexcept {
    if (this != &other) {
      reset();
      release_ = std::exchange(other.release_, nullptr);
    }
    return *this;
  }
  AwakeHold(const AwakeHold&) = delete;
  AwakeHold& operator=(const AwakeHold&) = delete;
  ~AwakeHold() { reset(); }

  void reset() {
    if (auto release = std::exchange(release_, nullptr)) release();
  }

 private:
  std::move_only_function<void()> release_;
};

// Asks the system not to sleep while idle until the hold goes; `who` is the program's name and
// `why` what it is doing, for lists of what holds the machine awake. On Windows the hold
// belongs to the calling thread, which must outlive it and release it. A failure says why no
// hold could be had (the job goes on without).
Result<AwakeHold> holdAwake(std::string_view who, std::string_view why);

}  // namespace recomp::sys
