// What one frame draws, recorded as plain commands in device pixels. The canvas replays a
// list; two lists compared give the boxes in which their pictures can differ, so a frame that
// draws what the last one drew costs no pixels at all.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/colour.h"
#include "gfx/canvas.h"
#include "gfx/face.h"
#include "gfx/geometry.h"

namespace recomp::gfx {

struct FillCommand {
  Colour c;
  friend bool operator==(const FillCommand&, const FillCommand&) = default;
};
struct RectCommand {
  float x, y, w, h;
  Colour c;
  friend bool operator==(const RectCommand&, const RectCommand&) = default;
};
struct CircleCommand {
  float cx, cy, r;
  Colour c;
  friend bool operator==(const CircleCommand&, const CircleCommand&) = default;
};
// A rounded rectangle's edge band, t wide, inside the rectangle (Canvas::fillRing).
struct RingCommand {
  float x, y, w, h, r, t;
  Colour c;
  friend bool operator==(const RingCommand&, const RingCommand&) = default;
};
// The face must outlive every list that names it.
struct TextCommand {
  const Face* face;
  std::string s;
  float x, y;
  Colour c;
  friend bool operator==(const TextCommand&, const TextCommand&) = default;
};
using Command = std::variant<FillCommand, RectCommand, CircleCommand, RingCommand, TextCommand>;

// The screen image as the frame operations see it: a size in device pixels and the commands
// drawn into it so far, in order.
class DrawList {
 public:
  DrawList() = default;
  DrawList(int width, int height) : width_(width), height_(height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  Box bounds() const { return {0, 0, width_, height_}; }
  const std::vector<Command>& commands() const { return commands_; }

  // Every pixel becomes `c`.
  void fill(Colour c) { commands_.emplace_back(FillCommand{c}); }
  void rect(float x, float y, float w, float h, Colour c) {
    commands_.emplace_back(RectCommand{x, y, w, h, c});
  }
  void circle(float cx, float cy, float r, Colour c) {
    commands_.emplace_back(CircleCommand{cx, cy, r, c});
  }
  void ring(float x, float y, float w, float h, float r, float t, Colour c) {
    commands_.emplace_back(RingCommand{x, y, w, h, r, t, c});
  }
  // `s` with its line box's top-left corner at (x, y).
  void text(const Face& face, std::string_view s, float x, float y, Colour c) {
    commands_.emplace_back(TextCommand{&face, std::string{s}, x, y, c});
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Command> commands_;
};

// The pixels a command may touch, within `list`'s bounds.
Box commandBox(const Command& command, const DrawList& list);

// Boxes outside of which `before` and `after` paint the same pixels (a few, possibly
// overlapping); empty when both draw the same picture, the whole image when sizes differ.
std::vector<Box> changedBoxes(const DrawList& before, const DrawList& after);

// Paints `list` into `dst` within `clip`: the clip is first cleared to transparent, as every
// frame starts from an empty image, then every command is replayed in order.
void rasterise(const DrawList& list, Canvas& dst, Box clip);

}  // namespace recomp::gfx
