// Text at one size: a face source set to a size in device pixels, which shapes (HarfBuzz),
// measures and draws (FreeType) strings. Drawn lines stay shaped, the widths of short texts
// measured lately are kept apart from them, and rendered glyphs are cached for the face's
// life. A face is used by one thread at a time.
#pragma once

#include <memory>
#include <string_view>

#include "core/colour.h"
#include "gfx/canvas.h"
#include "gfx/face_source.h"
#include "gfx/geometry.h"

namespace recomp::gfx {

class Face {
 public:
  // `source` at `pixelSize` device pixels per em; left to right, no language, script guessed
  // from the text, no features or variations.
  Face(const FaceSource& source, double pixelSize);
  Face(Face&&) noexcept;
  Face& operator=(Face&&) noexcept;
  ~Face();

  double size() const;
  // Distance from the top of the line box down to the baseline.
  double ascent() const;
  // The advance of the widest line of `s`; lines are split at "\n" only and are drawn over
  // each other (line spacing 0). An empty string measures 0.
  double measure(std::string_view s) const;
  // The pixels that `draw` may touch for `s` with the line box's top-left corner at (x, y).
  Box inkBox(std::string_view s, float x, float y) const;
  // Draws `s` with the line box's top-left corner at (x, y): the baseline lies one ascent
  // below y.
  void draw(Canvas& dst, std::string_view s, float x, float y, Colour c, Box clip) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace recomp::gfx
