#include "gfx/face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/text_runs.h"

namespace recomp::gfx {
namespace {

// Glyphs are rendered at quarter-pixel horizontal offsets, so text keeps its shaped spacing.
constexpr int subpixelSteps = 4;
// Shaped lines kept per face before the cache starts afresh. Drawing fills it: a frame draws
// a few dozen texts, and the next frame mostly the same ones.
constexpr std::size_t maxLines = 4096;
// Measuring has a cache of its own, of widths only: fitting a line measures many texts that
// are never drawn, and the same ones again on the next frame. It keeps two generations of
// this many texts (the older one is dropped when the newer one is full), and texts longer
// than maxMeasuredBytes are measured afresh every time rather than kept.
constexpr std::size_t maxWidths = 1024;
constexpr std::size_t maxMeasuredBytes = 512;

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One shaped line; positions in 1/64 pixel from the pen's start on the baseline.
struct Line {
  struct Glyph {
    std::uint32_t id;
    std::int32_t x, y;
    std::uint32_t font;  // 0: the face's own source; then its fallback faces as first used
  };
  std::vector<Glyph> glyphs;
  std::int32_t advance = 0;
  // Where the glyphs' outlines lie, in pixels from the pen's start, y growing downwards.
  float inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
};

struct Bitmap {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::uint8_t> coverage;
};

template <class F>
void forEachLine(std::string_view s, F&& f) {
  for (;;) {
    const auto nl = s.find('\n');
    f(s.substr(0, nl));
    if (nl == std::string_view::npos) return;
    s.remove_prefix(nl + 1);
  }
}

// A length in 1/64 pixel as pixels.
float pixels(std::int32_t v) {
  return static_cast<float>(v) / 64.0f;
}

bool isMark(char32_t cp) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// Controls, joiners and variation selectors: nothing of their own to draw, so they go with
// the character before them and never make a face be looked for.
bool drawsNothing(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0xad || (cp >= 0x200b && cp <= 0x200f) ||
         (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x206f) ||
         (cp >= 0xfe00 && cp <= 0xfe0f) || cp == 0xfeff || (cp >= 0xe0000 && cp <= 0xe0fff);
}

// One face source at the face's size, with its rendered glyphs.
struct Sized {
  FaceSource source;
  FT_Size ftSize = nullptr;
  hb_font_t* font = nullptr;
  std::unordered_map<std::uint64_t, Bitmap> bitmaps;

  Sized(const FaceSource& src, double px) : source(src) {
    const auto scale = static_cast<int>(std::lround(px * 64));
    font = hb_font_create(source.shaping());
    hb_font_set_scale(font, scale, scale);
    FT_Face ft = source.face();
    if (FT_New_Size(ft, &ftSize) != 0) {
      ftSize = nullptr;  // out of memory: text still measures, but draws nothing
    } else if (FT_Activate_Size(ftSize) != 0 || FT_Set_Char_Size(ft, 0, scale, 72, 72) != 0) {
      FT_Done_Size(ftSize);
      ftSize = nullptr;
    }
  }
  ~Sized() {
    if (ftSize) FT_Done_Size(ftSize);
    hb_font_destroy(font);
  }
  Sized(const Sized&) = delete;
  Sized& operator=(const Sized&) = delete;

  bool has(char32_t cp) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(font, cp, &glyph) != 0;
  }

  const Bitmap& glyph(std::uint32_t id, int step) {
    const std::uint64_t key = std::uint64_t{id} * subpixelSteps + step;
    if (auto it = bitmaps.find(key); it != bitmaps.end()) return it->second;
    Bitmap bm;
    FT_Face ft = source.face();
    if (ftSize && FT_Activate_Size(ftSize) == 0 &&
        FT_Load_Glyph(ft, id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0 &&
        ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Translate(&ft->glyph->outline, step * 64 / subpixelSteps, 0);
      if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_LIGHT) == 0) {
        const FT_Bitmap& b = ft->glyph->bitmap;
        bm.left = ft->glyph->bitmap_left;
        bm.top = ft->glyph->bitmap_top;
        bm.width = static_cast<int>(b.width);
        bm.rows = static_cast<int>(b.rows);
        bm.coverage.resize(static_cast<std::size_t>(bm.width) * bm.rows);
        for (int r = 0; r < bm.rows; ++r) {
          std::copy_n(b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch, bm.width,
                      bm.coverage.data() + static_cast<std::ptrdiff_t>(r) * bm.width);
        }
      }
    }
    return bitmaps.emplace(key, std::move(bm)).first->second;
  }
};

bool isAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

struct Face::Impl {
  double pixelSize;
  FontFallback* fallback;
  FaceStyle style;
  // fonts[0] is the face's own source; fallback faces follow as lines first need them.
  std::vector<std::unique_ptr<Sized>> fonts;
  std::unordered_map<std::size_t, std::uint32_t> fontOfFallback;  // fallback face -> fonts index
  hb_buffer_t* buffer = nullptr;
  double ascent = 0;
  bool hasAscii = true;  // the own source draws every printable ASCII character
  std::unordered_map<std::string, Line, StringHash, std::equal_to<>> lines;
  std::unordered_map<std::string, std::int32_t, StringHash, std::equal_to<>> widths, olderWidths;

  Impl(const FaceSource& src, double px, FontFallback* fb, FaceStyle st)
      : pixelSize(px), fallback(fb), style(st) {
    fonts.push_back(std::make_unique<Sized>(src, px));
    buffer = hb_buffer_create();
    hb_font_extents_t extents{};
    hb_font_get_h_extents(fonts[0]->font, &extents);
    ascent = extents.ascender / 64.0;
    for (char32_t cp = 0x20; cp < 0x7f; ++cp)
      hasAscii = hasAscii && fonts[0]->has(cp);
  }
  ~Impl() { hb_buffer_destroy(buffer); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // The font that draws `cp`: the face's own when it has it, else the fallback's face for it,
  // else the own face's missing-glyph box. A mark stays with its base's font when that has it.
  int fontFor(char32_t cp, int previous) {
    if (drawsNothing(cp)) return std::max(previous, 0);
    if (previous > 0 && isMark(cp) && fonts[static_cast<std::size_t>(previous)]->has(cp)) {
      return previous;
    }
    if (fonts[0]->has(cp) || !fallback) return 0;
    const auto found = fallback->find(cp, style);
    if (!found) return 0;
    auto [it, added] = fontOfFallback.try_emplace(*found, static_cast<std::uint32_t>(fonts.size()));
    if (added) fonts.push_back(std::make_unique<Sized>(fallback->source(*found), pixelSize));
    return static_cast<int>(it->second);
  }

  // The runs of one line, left to right. ASCII has no direction to resolve and, when the own
  // source has all of it (or there is nothing to fall back on), is one run of that source.
  std::vector<TextRun> runs(std::string_view text) {
    if ((hasAscii || !fallback) && isAscii(text)) return {TextRun{.begin = 0, .end = text.size()}};
    return textRuns(text, [this](char32_t cp, int previous) { return fontFor(cp, previous); });
  }

  // Shapes `run` of `text` into `buffer`, the rest of the line as its context.
  void shape(std::string_view text, const TextRun& run) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()),
                       static_cast<unsigned>(run.begin), static_cast<int>(run.end - run.begin));
    hb_buffer_set_direction(buffer, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_language(buffer, hb_language_from_string("und", -1));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(fonts[static_cast<std::size_t>(run.font)]->font, buffer, nullptr, 0);
  }

  // The advance of one line of text in 1/64 pixel.
  std::int32_t advance(std::string_view text) {
    if (text.size() > maxMeasuredBytes) {
      if (auto it = lines.find(text); it != lines.end()) return it->second.advance;
      return shapedAdvance(text);
    }
    if (auto it = widths.find(text); it != widths.end()) return it->second;
    std::int32_t width = 0;
    if (auto it = olderWidths.find(text); it != olderWidths.end()) {
      width = it->second;
    } else if (auto drawn = lines.find(text); drawn != lines.end()) {
      width = drawn->second.advance;
    } else {
      width = shapedAdvance(text);
    }
    if (widths.size() >= maxWidths) {
      std::swap(widths, olderWidths);
      widths.clear();
    }
    widths.emplace(std::string{text}, width);
    return width;
  }

  std::int32_t shapedAdvance(std::string_view text) {
    std::int32_t penX = 0;
    for (const TextRun& run : runs(text)) {
      shape(text, run);
      unsigned count = 0;
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned i = 0; i < count; ++i)
        penX += pos[i].x_advance;
    }
    return penX;
  }

  const Line& line(std::string_view text) {
    if (auto it = lines.find(text); it != lines.end()) return it->second;
    if (lines.size() >= maxLines) lines.clear();
    Line line;
    std::int32_t penX = 0, penY = 0;
    bool any = false;
    for (const TextRun& run : runs(text)) {
      shape(text, run);
      const Sized& sized = *fonts[static_cast<std::size_t>(run.font)];
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned i = 0; i < count; ++i) {
        const Line::Glyph g{info[i].codepoint, penX + pos[i].x_offset, penY + pos[i].y_offset,
                            static_cast<std::uint32_t>(run.font)};
        line.glyphs.push_back(g);
        hb_glyph_extents_t e{};
        if (hb_font_get_glyph_extents(sized.font, g.id, &e) && e.width != 0 && e.height != 0) {
          const float x0 = pixels(g.x + e.x_bearing), x1 = x0 + pixels(e.width);
          const float y0 = -pixels(g.y + e.y_bearing), y1 = y0 - pixels(e.height);
          line.inkX0 = any ? std::min(line.inkX0, std::min(x0, x1)) : std::min(x0, x1);
          line.inkX1 = any ? std::max(line.inkX1, std::max(x0, x1)) : std::max(x0, x1);
          line.inkY0 = any ? std::min(line.inkY0, std::min(y0, y1)) : std::min(y0, y1);
          line.inkY1 = any ? std::max(line.inkY1, std::max(y0, y1)) : std::max(y0, y1);
          any = true;
        }
        penX += pos[i].x_advance;
        penY += pos[i].y_advance;
      }
    }
    line.advance = penX;
    return lines.emplace(std::string{text}, std::move(line)).first->second;
  }
};

Face::Face(const FaceSource& source, double pixelSize, FontFallback* fallback, FaceStyle style)
    : impl_(std::make_unique<Impl>(source, pixelSize, fallback, style)) {}
Face::Face(Face&&) noexcept = default;
Face& Face::operator=(Face&&) noexcept = default;
Face::~Face() = default;

double Face::size() const {
  return impl_->pixelSize;
}
double Face::ascent() const {
  return impl_->ascent;
}

double Face::measure(std::string_view s) const {
  std::int32_t widest = 0;
  forEachLine(s, [&](std::string_view line) {
    if (!line.empty()) widest = std::max(widest, impl_->advance(line));
  });
  return widest / 64.0;
}

Box Face::inkBox(std::string_view s, float x, float y) const {
  // Rendering snaps the baseline to a row and hinting may move an outline by a pixel.
  constexpr int pad = 2;
  const float baseline = std::round(y + static_cast<float>(impl_->ascent));
  Box box;
  forEachLine(s, [&](std::string_view text) {
    if (text.empty()) return;
    const Line& line = impl_->line(text);
    if (line.inkX1 <= line.inkX0 || line.inkY1 <= line.inkY0) return;
    box = unite(box, Box{static_cast<int>(std::floor(x + line.inkX0)) - pad,
                         static_cast<int>(std::floor(baseline + line.inkY0)) - pad,
                         static_cast<int>(std::ceil(x + line.inkX1)) + pad,
                         static_cast<int>(std::ceil(baseline + line.inkY1)) + pad});
  });
  return box;
}

void Face::draw(Canvas& dst, std::string_view s, float x, float y, Colour c, Box clip) const {
  const float baseline = std::round(y + static_cast<float>(impl_->ascent));
  forEachLine(s, [&](std::string_view text) {
    if (text.empty()) return;
    const Line& line = impl_->line(text);
    for (const Line::Glyph& g : line.glyphs) {
      const float penX = x + pixels(g.x);
      int whole = static_cast<int>(std::floor(penX));
      int step = static_cast<int>(std::lround((penX - static_cast<float>(whole)) * subpixelSteps));
      if (step == subpixelSteps) ++whole, step = 0;
      const Bitmap& bm = impl_->fonts[g.font]->glyph(g.id, step);
      if (bm.coverage.empty()) continue;
      const int top = static_cast<int>(baseline) - static_cast<int>(std::lround(pixels(g.y)));
      dst.blitMask(bm.coverage.data(), bm.width, bm.rows, bm.width, whole + bm.left, top - bm.top,
                   c, clip);
    }
  });
}

}  // namespace recomp::gfx
