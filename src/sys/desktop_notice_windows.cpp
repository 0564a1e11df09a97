#include "sys/desktop_notice.h"

namespace recomp::sys {

// The window's taskbar button flashes until the window has the focus: that is the notice here.
Status notify(const Notice&) {
  return {};
}

}  // namespace recomp::sys
