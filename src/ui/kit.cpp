#include "ui/kit.h"

#include <algorithm>
#include <string>

#include "ui/layout.h"
#include "ui/palette.h"
#include "ui/text_fit.h"

namespace recomp::ui {
Point logical(gfx::Point device, double k) {
  return {static_cast<int>(device.x / k), static_cast<int>(device.y / k)};
}

void Kit::begin(gfx::Point cursorNow, int scopeNow) {
  nextHits.clear();
  hover = false;
  cursor = cursorNow;
  scope = scopeNow;
}

const hit* Kit::hitAt(Point p) const {
  for (const hit& h : hits) {
    // The pointer aims into `hits` and dies when that vector changes.
    if (h.r.contains(p)) return &h;
  }
  return nullptr;
}

gfx::Face& Kit::face(double size, faceKind kind) {
  const auto key = std::pair{static_cast<std::int64_t>(k * size * 4), static_cast<int>(kind)};
  auto it = faces.find(key);
  if (it == faces.end()) {
    constexpr gfx::FaceStyle styles[] = {gfx::FaceStyle::regular, gfx::FaceStyle::bold,
                                         gfx::FaceStyle::mono};
    it = faces
             .emplace(key, gfx::Face(srcs_.at(kind), k * size, fallback.get(),
                                     styles[static_cast<std::size_t>(kind)]))
             .first;
  }
  return it->second;
}

void Kit::text(gfx::DrawList& dst, std::string_view s, double x, double y, double size,
               faceKind kind, Colour c) {
  dst.text(face(size, kind), s, static_cast<float>(x * k), static_cast<float>(y * k), c);
}

double Kit::width(std::string_view s, double size, faceKind kind) {
  return face(size, kind).measure(s) / k;
}

std::vector<std::string> Kit::wrap(std::string_view s, double size, faceKind kind, double w) {
  // `ui::` is needed because the member `wrap` hides the free function.
  return ui::wrap(s, w, [&](std::string_view t) { return width(t, size, kind); });
}

std::string Kit::fit(std::string_view s, double size, faceKind kind, double w) {
  return ui::fit(s, w, [&](std::string_view t) { return width(t, size, kind); });
}

void Kit::rect(gfx::DrawList& dst, double x, double y, double w, double h, Colour c) {
  dst.rect(static_cast<float>(x * k), static_cast<float>(y * k), static_cast<float>(w * k),
           static_cast<float>(h * k), c);
}

void Kit::round(gfx::DrawList& dst, double x, double y, double w, double h, double r, Colour c) {
  // Clamping keeps both rectangles below from getting negative sizes: h = 20 turns r = 14 into 10.
  r = std::min(r, h / 2);
  r = std::min(r, w / 2);
  rect(dst, x + r, y, w - 2 * r, h, c);
  rect(dst, x, y + r, w, h - 2 * r, c);
  const auto corner = [&](double cx, double cy) {
    dst.circle(static_cast<float>(cx * k), static_cast<float>(cy * k), static_cast<float>(r * k),
               c);
  };
  corner(x + r, y + r);
  corner(x + w - r, y + r);
  corner(x + r, y + h - r);
  corner(x + w - r, y + h - r);
}

void Kit::button(gfx::DrawList& dst, double x, double y, double w, double h, std::string_view label,
                 bool primary, bool on, std::function<void()> fn) {
  Colour base = primary ? accent_ : edge;
  Colour fg = primary ? white : ink;
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = static_cast<int>(x + w), y1 = static_cast<int>(y + h);
  const Rectangle region{{std::min(x0, x1), std::min(y0, y1)},
                         {std::max(x0, x1), std::max(y0, y1)}};
  const auto nth = static_cast<int>(
      std::ranges::count_if(nextHits, [&](const hit& other) { return other.label == label; }));
  const bool focused =
      on && ring && focus == Focus{.scope = scope, .label = std::string{label}, .nth = nth};
  if (!on) {
    base = panel;
    fg = dim;
  } else if (region.contains(logical(cursor, k))) {
    hover = true;
    // While the ring shows the keyboard's target, a button under the pointer is not lit as if
    // it were the target too.
    if (!ring || focused) base = lighter(base, 24);
  }
  round(dst, x, y, w, h, buttonRadius, base);
  const double size = h >= 50 ? 18 : 15;
  const faceKind kind = primary ? faceBold : faceRegular;
  text(dst, label, x + (w - width(label, size, kind)) / 2, y + (h - 1.25 * size) / 2, size, kind,
       fg);
  if (!on) return;
  if (focused) {
    // Apart from the button by a gap; around a button in the accent colour a ring of that
    // colour would read as the button's own edge, so that one is light.
    const double out = focusGap + focusRingWidth;
    dst.ring(static_cast<float>((x - out) * k), static_cast<float>((y - out) * k),
             static_cast<float>((w + 2 * out) * k), static_cast<float>((h + 2 * out) * k),
             static_cast<float>((buttonRadius + out) * k), static_cast<float>(focusRingWidth * k),
             primary ? ink : accent_);
  }
  nextHits.push_back({.r = region,
                      .fn = std::move(fn),
                      .label = std::string{label},
                      .primary = primary,
                      .scope = scope,
                      .nth = nth});
}

void Kit::card(gfx::DrawList& dst, double y, double h, std::string_view label) {
  round(dst, left, y, contentWidth, h, 10, panel);
  text(dst, label, cardInset, y + 16, 12, faceBold, dim);
}

void Kit::heading(gfx::DrawList& dst, std::string_view s, Colour c) {
  text(dst, s, left, headingTop, headingSize, faceBold, c);
}

}  // namespace recomp::ui
