/*
 * Works on plain numbers alone: placeWindow takes its scale from fitScale, then centres the framed
 * window with it.
 */
#include "gfx/window_fit.h"

#include <algorithm>

namespace recomp::gfx {

double fitScale(int width, int height, double displayScale, const ScreenRect& usable,
                const Frame& frame) {
  double scale = displayScale > 1 ? displayScale : 1;
  if (width > 0 && height > 0 && usable.w > 0 && usable.h > 0) {
    // The frame keeps its pixel size at every scale, so it comes off before dividing: 1040 usable
    // less 40 of frame, over 800, gives 1.25.
    const double across = static_cast<double>(usable.w - frame.left - frame.right) / width;
    const double down = static_cast<double>(usable.h - frame.top - frame.bottom) / height;
    scale = std::min({scale, across, down});
  }
  // A frame larger than the usable area makes a quotient negative; the result is still 1.
  return std::max(scale, 1.0);
}

Placement placeWindow(int width, int height, double displayScale, const ScreenRect& usable,
                      const Frame& frame) {
  const double scale = fitScale(width, height, displayScale, usable, frame);
  // The window's size in device pixels as the loop asks for it: truncated, so never over.
  const int outerW = static_cast<int>(width * scale) + frame.left + frame.right;
  const int outerH = static_cast<int>(height * scale) + frame.top + frame.bottom;
  // Room 1000 and size 800 start 100 in; size 1200 starts at the edge, not 100 before it.
  const auto start = [](int from, int room, int size) {
    return from + std::max((room - size) / 2, 0);
  };
  return {.scale = scale,
          .x = start(usable.x, usable.w, outerW) + frame.left,
          .y = start(usable.y, usable.h, outerH) + frame.top};
}

}  // namespace recomp::gfx
