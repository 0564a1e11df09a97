// The drawing kit: the handful of operations every screen is drawn with. Positions and sizes
// are logical pixels of the window (ui/layout.h); the kit multiplies them by the device scale
// factor `k` and records plain commands into the frame's draw list. Buttons register their
// own click regions. The kit lives on the UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/colour.h"
#include "gfx/draw_list.h"
#include "gfx/face.h"
#include "gfx/face_source.h"
#include "gfx/font_fallback.h"
#include "gfx/geometry.h"

namespace recomp::ui {

enum faceKind : int { faceRegular = 0, faceBold = 1, faceMono = 2 };

// A point in logical pixels.
struct Point {
  int X = 0, Y = 0;
};

// Logical pixels Min.X <= x < Max.X, Min.Y <= y < Max.Y; Min never exceeds Max.
struct Rectangle {
  Point Min, Max;
  bool contains(Point p) const {
    return Min.X <= p.X && p.X < Max.X && Min.Y <= p.Y && p.Y < Max.Y;
  }
};

// One clickable region of a frame and what a click on it does, with what the keyboard needs
// to know of its button: the screen it was drawn on (Kit::scope), its label, whether it is a
// primary button, and how many enabled buttons with the same label came before it.
struct hit {
  Rectangle r;
  std::function<void()> fn;
  std::string label{};
  bool primary = false;
  int scope = 0;
  int nth = 0;
};

// The button with the keyboard focus (ui/focus.h).
struct Focus {
  int scope = 0;
  std::string label{};
  int nth = 0;
  friend bool operator==(const Focus&, const Focus&) = default;
};

// A device-pixel cursor in logical pixels: each coordinate divided by k, truncated.
Point logical(gfx::Point device, double k);

class Kit {
 public:
  // `srcs` (regular, bold, monospaced) and `accent` must outlive the kit.
  Kit(const std::vector<gfx::FaceSource>& srcs, const Colour& accent)
      : srcs_(srcs), accent_(accent) {}

  double k = 1;  // device scale factor
  // The system's faces for what the three lack; none: only the three are drawn with (what they
  // lack is a box). Set before the first face is made.
  std::unique_ptr<gfx::FontFallback> fallback;
  // Faces by (size in quarter device pixels, truncated; kind); made on first use, kept.
  std::map<std::pair<std::int64_t, int>, gfx::Face> faces;
  std::vector<hit> hits;       // regions of the last completed frame
  std::vector<hit> nextHits;   // regions of the frame being drawn
  bool hover = false;          // an enabled button is under the cursor in this frame
  gfx::Point cursor;           // device pixels, as read at the start of the frame
  int scope = 0;               // the screen being drawn, as the program numbers its screens
  std::optional<Focus> focus;  // the button the keyboard acts on
  bool ring = false;           // the focus is shown: a key has moved it

  // A new frame of screen `scopeNow`: no regions yet, nothing hovered, the cursor where it is
  // now.
  void begin(gfx::Point cursorNow, int scopeNow = 0);
  // The first region of the last frame, in the order they were added, that holds `p`.
  const hit* hitAt(Point p) const;

  gfx::Face& face(double size, faceKind kind);

  // `s` with the top-left of its line box at (x, y); the baseline lies one ascent below.
  void text(gfx::DrawList& dst, std::string_view s, double x, double y, double size, faceKind kind,
            Colour c);
  // The advance of the widest line of `s`, in logical pixels.
  double width(std::string_view s, double size, faceKind kind);
  std::vector<std::string> wrap(std::string_view s, double size, faceKind kind, double w);
  std::string fit(std::string_view s, double size, faceKind kind, double w);
  void rect(gfx::DrawList& dst, double x, double y, double w, double h, Colour c);
  // A filled rectangle with corners of radius r, at most half the height and half the width.
  void round(gfx::DrawList& dst, double x, double y, double w, double h, double r, Colour c);
  // A button that, when `on`, adds its region with `fn` to nextHits and lights up under the
  // cursor; when not `on` it is drawn greyed out and cannot be clicked. The focused button,
  // while the ring is shown, has a ring around it (in the accent colour; light around a
  // primary button), and then no other button lights up under the cursor.
  void button(gfx::DrawList& dst, double x, double y, double w, double h, std::string_view label,
              bool primary, bool on, std::function<void()> fn);
  // A section panel across the window with a small caption.
  void card(gfx::DrawList& dst, double y, double h, std::string_view label);
  // A screen's heading on the heading line (ui/layout.h).
  void heading(gfx::DrawList& dst, std::string_view s, Colour c);

 private:
  const std::vector<gfx::FaceSource>& srcs_;
  const Colour& accent_;
};

}  // namespace recomp::ui
