// A long job's bar outside the program's window: on the window's taskbar button (Windows), or
// in the launcher entry that docks and task bars read from the session bus (elsewhere).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/error.h"

namespace recomp::sys {

enum class BarState { none, running, failed };

struct BarShown {
  BarState state = BarState::none;
  double fraction = 0;  // of the job done, 0 to 1, while running or failed
  friend bool operator==(const BarShown&, const BarShown&) = default;
};

class OutsideBar {
 public:
  // `appId` names the program's desktop entry by its file name ("name.desktop"), the name the
  // docks know it by.
  explicit OutsideBar(std::string appId);
  ~OutsideBar();
  OutsideBar(const OutsideBar&) = delete;
  OutsideBar& operator=(const OutsideBar&) = delete;

  // Shows `bar` for `window` (its HWND on Windows; not needed elsewhere). The first call makes
  // the connection to the taskbar or the bus; where there is none, each call fails at once.
  Status show(std::uintptr_t window, const BarShown& bar);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace recomp::sys
