// Text at one size: a face source set to a size in device pixels, which shapes (HarfBuzz),
// measures and draws (FreeType) strings. Code points that the source lacks are drawn from the
// system's faces when a fallback is given (runs of one face shaped together, right-to-left
// runs in their reading order); measuring sees the same glyphs as drawing. Drawn lines stay
// shaped, the widths of short texts measured lately are kept apart from them, and rendered
// glyphs are cached for the face's life. A face is used by one thread at a time, the same as
// its fallback's.
#pragma once

#include <memory>
#include <string_view>

#include "core/colour.h"
#include "gfx/canvas.h"
#include "gfx/face_source.h"
#include "gfx/font_fallback.h"
#include "gfx/geometry.h"

namespace recomp::gfx {

class Face {
 public:
  // `source` at `pixelSize` device pixels per em; no language, script guessed from the text,
  // no features or variations. Without a fallback (or when it has no face for a code point)
  // what the source lacks is drawn as its missing-glyph box. `fallback` must outlive the face.
  Face(const FaceSource& source, double pixelSize, FontFallback* fallback = nullptr,
       FaceStyle style = FaceStyle::regular);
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
