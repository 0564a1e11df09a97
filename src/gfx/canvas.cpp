#include "gfx/canvas.h"

#include <algorithm>
#include <cmath>

namespace recomp::gfx {
namespace {

std::uint32_t pack(Colour c) {
  return std::uint32_t{c.b} | std::uint32_t{c.g} << 8 | std::uint32_t{c.r} << 16 |
         std::uint32_t{c.a} << 24;
}

// x / 255, rounded, for x up to 255 * 255 * 255.
unsigned div255(unsigned x) {
  return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// `c` with alpha `alpha` (0 to 255) over the pixel `dst`.
std::uint32_t over(std::uint32_t dst, Colour c, unsigned alpha) {
  if (alpha == 0) return dst;
  if (alpha == 255) return pack({c.r, c.g, c.b, 255});
  const unsigned da = dst >> 24;
  const unsigned rest = 255 - alpha;
  const unsigned src[3] = {c.b, c.g, c.r};  // in the pixel's byte order
  std::uint32_t out = 0;
  if (da == 255) {
    // The usual case, everything lies on the opaque background: red and blue side by side
    // in one word, green in another, each lane rounded as div255 rounds.
    const std::uint32_t s = pack(c);
    std::uint32_t rb = (dst & 0x00ff00ffu) * rest + (s & 0x00ff00ffu) * alpha + 0x00800080u;
    std::uint32_t g = ((dst >> 8) & 0xffu) * rest + ((s >> 8) & 0xffu) * alpha + 0x80u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    g = ((g + (g >> 8)) >> 8) & 0xffu;
    return rb | g << 8 | 0xff000000u;
  }
  const unsigned dw = div255(da * rest);  // the destination's weight in the result
  const unsigned ao = alpha + dw;
  if (ao == 0) return 0;
  for (int i = 0; i < 3; ++i) {
    const unsigned d = (dst >> (8 * i)) & 0xff;
    out |= ((src[i] * alpha + d * dw + ao / 2) / ao) << (8 * i);
  }
  return out | std::uint32_t{ao} << 24;
}

// The colour's alpha times the coverage, rounded; both are never negative, so adding a half
// and truncating rounds (and stays clear of a library call per pixel).
unsigned alphaOf(Colour c, float coverage) {
  const float alpha = static_cast<float>(c.a) * std::clamp(coverage, 0.0f, 1.0f);
  return static_cast<unsigned>(alpha + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
}

// The centre of pixel i along an axis.
float centre(int i) {
  return static_cast<float>(i) + 0.5f;
}

// How much of the pixel span [i, i + 1) lies in [lo, hi).
float spanCover(int i, float lo, float hi) {
  const auto at = static_cast<float>(i);
  return std::clamp(std::min(hi, at + 1.0f) - std::max(lo, at), 0.0f, 1.0f);
}

}  // namespace

void Canvas::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
}

Colour Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * width_ + x];
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
          static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
}

void Canvas::fill(Colour c, Box clip) {
  const Box b = intersect(clip, bounds());
  if (b.empty()) return;
  const std::uint32_t v = pack(c);
  for (int y = b.y0; y < b.y1; ++y) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(row + b.x0, row + b.x1, v);
  }
}

void Canvas::fillRect(float x, float y, float w, float h, Colour c, Box clip) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  if (!(w > 0) || !(h > 0) || c.a == 0) return;
  const float right = x + w;
  const float bottom = y + h;
  const Box shape{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                  static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))};
  const Box b = intersect(intersect(shape, clip), bounds());
  if (b.empty()) return;
  // Columns whose pixels the rectangle covers whole; the others get their share.
  const int fullX0 = std::clamp(static_cast<int>(std::ceil(x)), b.x0, b.x1);
  const int fullX1 = std::clamp(static_cast<int>(std::floor(right)), fullX0, b.x1);
  const std::uint32_t solid = pack({c.r, c.g, c.b, 255});
  for (int py = b.y0; py < b.y1; ++py) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
    const float cy = spanCover(py, y, bottom);
    for (int px = b.x0; px < fullX0; ++px)
      row[px] = over(row[px], c, alphaOf(c, spanCover(px, x, right) * cy));
    if (cy >= 1.0f && c.a == 255) {
      std::fill(row + fullX0, row + fullX1, solid);
    } else {
      const unsigned alpha = alphaOf(c, cy);
      for (int px = fullX0; px < fullX1; ++px)
        row[px] = over(row[px], c, alpha);
    }
    for (int px = fullX1; px < b.x1; ++px)
      row[px] = over(row[px], c, alphaOf(c, spanCover(px, x, right) * cy));
  }
}

void Canvas::fillCircle(float cx, float cy, float r, Colour c, Box clip) {
  if (!(r > 0) || c.a == 0) return;
  const float reach = r + 0.5f;
  const Box shape{static_cast<int>(std::floor(cx - reach)),
                  static_cast<int>(std::floor(cy - reach)), static_cast<int>(std::ceil(cx + reach)),
                  static_cast<int>(std::ceil(cy + reach))};
  const Box b = intersect(intersect(shape, clip), bounds());
  // Coverage falls from 1 to 0 as the pixel's centre goes from r - 0.5 to r + 0.5 from the
  // centre; only pixels in that ring need the square root.
  const float inner = std::max(r - 0.5f, 0.0f);
  const float inner2 = inner * inner, outer2 = reach * reach;
  const std::uint32_t solid = pack({c.r, c.g, c.b, 255});
  for (int py = b.y0; py < b.y1; ++py) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
    const float dy = centre(py) - cy;
    for (int px = b.x0; px < b.x1; ++px) {
      const float dx = centre(px) - cx;
      const float d2 = dx * dx + dy * dy;
      if (d2 >= outer2) continue;
      if (d2 <= inner2 && c.a == 255) {
        row[px] = solid;
      } else {
        row[px] = over(row[px], c, alphaOf(c, reach - std::sqrt(d2)));
      }
    }
  }
}

void Canvas::fillRing(float x, float y, float w, float h, float r, float t, Colour c, Box clip) {
  if (!(w > 0) || !(h > 0) || !(t > 0) || c.a == 0) return;
  r = std::clamp(r, 0.0f, std::min(w, h) / 2);
  const Box shape{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                  static_cast<int>(std::ceil(x + w)), static_cast<int>(std::ceil(y + h))};
  const Box b = intersect(intersect(shape, clip), bounds());
  const float cx = x + w / 2, cy = y + h / 2;
  const float hx = w / 2 - r, hy = h / 2 - r;  // the half sizes of the corners' centres
  // Signed distance of a pixel's centre from the edge, negative inside.
  const auto distance = [&](float dx, float dy) {
    const float qx = std::abs(dx) - hx, qy = std::abs(dy) - hy;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
  };
  // On rows between the corners, the columns deeper inside than the band are skipped.
  const float reach = t + 1;
  const int skipFrom = static_cast<int>(std::ceil(x + reach));
  const int skipTo = static_cast<int>(std::floor(x + w - reach));
  for (int py = b.y0; py < b.y1; ++py) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
    const float dy = centre(py) - cy;
    const bool straight = std::abs(dy) + reach <= h / 2 && std::abs(dy) <= hy;
    for (int px = b.x0; px < b.x1; ++px) {
      if (straight && px >= skipFrom && px < skipTo) {
        px = skipTo - 1;
        continue;
      }
      const float d = distance(centre(px) - cx, dy);
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) - std::clamp(0.5f - (d + t), 0.0f, 1.0f);
      if (cover > 0) row[px] = over(row[px], c, alphaOf(c, cover));
    }
  }
}

void Canvas::blitMask(const std::uint8_t* mask, int w, int h, int pitch, int x, int y, Colour c,
                      Box clip) {
  if (c.a == 0) return;
  const Box b = intersect(intersect({x, y, x + w, y + h}, clip), bounds());
  const std::uint32_t solid = pack({c.r, c.g, c.b, 255});
  for (int py = b.y0; py < b.y1; ++py) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(py) * width_;
    const std::uint8_t* src = mask + static_cast<std::ptrdiff_t>(py - y) * pitch - x;
    for (int px = b.x0; px < b.x1; ++px) {
      const unsigned cover = src[px];
      if (cover == 255 && c.a == 255) {
        row[px] = solid;
      } else if (cover != 0) {
        row[px] = over(row[px], c, div255(c.a * cover));
      }
    }
  }
}

}  // namespace recomp::gfx
