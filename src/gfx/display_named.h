// Whether this process has a display to show a window or a box on.
#pragma once

namespace recomp::gfx {

// True when the environment names a display: X11's DISPLAY or WAYLAND_DISPLAY set and not
// empty. Always true on Windows.
bool displayNamed();

}  // namespace recomp::gfx
