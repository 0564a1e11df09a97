// A software 32-bit image in device pixels and the shapes drawn into it: filled anti-aliased
// rectangles and circles and coverage masks (glyphs), blended "source over" with straight
// alpha. Every operation takes a clip box and touches no pixel outside it.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "core/colour.h"
#include "gfx/geometry.h"

namespace recomp::gfx {

static_assert(std::endian::native == std::endian::little, "pixels are packed B, G, R, A in memory");

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height) { resize(width, height); }

  // Makes the image `width` by `height`, every pixel transparent black.
  void resize(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  Box bounds() const { return {0, 0, width_, height_}; }
  // Rows of `width` pixels, each four bytes B, G, R, A in that order in memory: the order of
  // the usual 32-bit window surfaces, so showing a frame is a plain copy.
  const std::uint32_t* pixels() const { return pixels_.data(); }
  std::uint32_t* pixels() { return pixels_.data(); }
  Colour at(int x, int y) const;

  // Sets every pixel of `clip` to `c` (no blending).
  void fill(Colour c, Box clip);
  // The rectangle from (x, y), w wide and h high, with exact area coverage at its edges. A
  // negative width or height extends it to the left or upwards.
  void fillRect(float x, float y, float w, float h, Colour c, Box clip);
  // The disc of radius r around (cx, cy), edges smoothed over one pixel.
  void fillCircle(float cx, float cy, float r, Colour c, Box clip);
  // The band t wide along the inside of the edge of a rectangle from (x, y), w wide and h
  // high, whose corners are rounded with radius r (at most half of w and of h); both edges of
  // the band smoothed over one pixel.
  void fillRing(float x, float y, float w, float h, float r, float t, Colour c, Box clip);
  // A coverage mask (0 none, 255 full) of w by h bytes, rows `pitch` bytes apart, with its
  // top-left pixel at (x, y), painted in `c`.
  void blitMask(const std::uint8_t* mask, int w, int h, int pitch, int x, int y, Colour c,
                Box clip);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace recomp::gfx
