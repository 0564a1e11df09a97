// A notification among the desktop's own, for a user who looks at another window.
#pragma once

#include <string>

#include "core/error.h"

namespace recomp::sys {

struct Notice {
  std::string app;      // the program's name as the desktop lists it
  std::string icon;     // an icon theme's name; "" for none
  std::string summary;  // the one line that says it all
  std::string body;     // more, or ""
};

// Shows `notice` and returns without waiting for the desktop's answer. Linux and other POSIX
// systems: the notification service on the session bus; Windows: nothing (the window's
// flashing taskbar button tells the user there).
Status notify(const Notice& notice);

}  // namespace recomp::sys
