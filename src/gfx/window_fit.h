// Where the window opens and how large: the device scale the display asks for, cut down so that
// the whole window, with the frame the window system puts around it, fits the part of the
// display that panels and task bars leave free.
#pragma once

namespace recomp::gfx {

// A rectangle of the screen in device pixels.
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The device pixels the window system adds on each side of the window's own area.
struct Frame {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

struct Placement {
  double scale = 1;  // device pixels per logical pixel
  int x = 0, y = 0;  // the top-left of the window's own area (inside the frame)
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The device scale for a window of `width` by `height` logical pixels: the display's, at most
// the largest at which the window and its frame fit in `usable`, never below 1 (the window's
// logical size is its least).
double fitScale(int width, int height, double displayScale, const ScreenRect& usable,
                const Frame& frame);

// fitScale, and the window centred in `usable` with its frame. A window too large even at scale
// 1 keeps its frame's top-left corner in `usable`, where the title bar and the close button are.
Placement placeWindow(int width, int height, double displayScale, const ScreenRect& usable,
                      const Frame& frame);

}  // namespace recomp::gfx
