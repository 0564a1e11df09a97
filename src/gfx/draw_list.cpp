#include "gfx/draw_list.h"

#include <algorithm>
#include <cmath>

namespace recomp::gfx {
namespace {

// More boxes than this are merged into one: each costs a replay of the list.
constexpr std::size_t maxBoxes = 8;

Box around(float x0, float y0, float x1, float y1) {
  return {static_cast<int>(std::floor(std::min(x0, x1))) - 1,
          static_cast<int>(std::floor(std::min(y0, y1))) - 1,
          static_cast<int>(std::ceil(std::max(x0, x1))) + 1,
          static_cast<int>(std::ceil(std::max(y0, y1))) + 1};
}

template <class... F>
struct Visit : F... {
  using F::operator()...;
};
template <class... F>
Visit(F...) -> Visit<F...>;  // clang before 17 deduces no aggregate's arguments

// Joins boxes that overlap or touch until none do, then, while there are too many, the pair
// whose union wastes the least area.
void merge(std::vector<Box>& boxes) {
  const auto touch = [](const Box& a, const Box& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
  };
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < boxes.size() && !joined; ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        if (touch(boxes[i], boxes[j])) {
          boxes[i] = unite(boxes[i], boxes[j]);
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
          break;
        }
      }
    }
  }
  while (boxes.size() > maxBoxes) {
    std::size_t bi = 0, bj = 1;
    long long best = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const long long waste =
            unite(boxes[i], boxes[j]).area() - boxes[i].area() - boxes[j].area();
        if (best < 0 || waste < best) best = waste, bi = i, bj = j;
      }
    }
    boxes[bi] = unite(boxes[bi], boxes[bj]);
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

// The pixels that `command` paints over whole with an opaque colour, whatever lay there.
Box solidBox(const Command& command) {
  const auto* r = std::get_if<RectCommand>(&command);
  if (!r || r->c.a != 255) return {};
  const float x0 = std::min(r->x, r->x + r->w), x1 = std::max(r->x, r->x + r->w);
  const float y0 = std::min(r->y, r->y + r->h), y1 = std::max(r->y, r->y + r->h);
  return {static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0)),
          static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1))};
}

}  // namespace

Box commandBox(const Command& command, const DrawList& list) {
  const Box box = std::visit(
      Visit{[&](const FillCommand&) { return list.bounds(); },
            [](const RectCommand& r) { return around(r.x, r.y, r.x + r.w, r.y + r.h); },
            [](const CircleCommand& c) {
              return c.r > 0 ? around(c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r) : Box{};
            },
            [](const RingCommand& r) { return around(r.x, r.y, r.x + r.w, r.y + r.h); },
            [](const TextCommand& t) { return t.face->inkBox(t.s, t.x, t.y); }},
      command);
  return intersect(box, list.bounds());
}

std::vector<Box> changedBoxes(const DrawList& before, const DrawList& after) {
  if (before.width() != after.width() || before.height() != after.height()) {
    return {after.bounds()};
  }
  // A pixel that no command outside the common prefix and suffix touches sees the same
  // commands in the same order in both lists, so it comes out the same.
  const auto& a = before.commands();
  const auto& b = after.commands();
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  std::vector<Box> boxes;
  const auto add = [&](const Command& c, const DrawList& list) {
    if (Box box = commandBox(c, list); !box.empty()) boxes.push_back(box);
  };
  if (a.size() == b.size()) {
    // Same length: a pixel that no differing pair touches meets equal commands at every
    // position, so only the pairs that differ count (text under an unchanged panel).
    for (std::size_t i = prefix; i < a.size() - suffix; ++i) {
      if (a[i] == b[i]) continue;
      add(a[i], before);
      add(b[i], after);
    }
  } else {
    for (std::size_t i = prefix; i < a.size() - suffix; ++i)
      add(a[i], before);
    for (std::size_t i = prefix; i < b.size() - suffix; ++i)
      add(b[i], after);
  }
  merge(boxes);
  return boxes;
}

void rasterise(const DrawList& list, Canvas& dst, Box clip) {
  clip = intersect(clip, dst.bounds());
  if (clip.empty()) return;
  // Nothing before the last command that replaces the whole clip shows (a fill, or an opaque
  // rectangle such as a panel under changing text): start there, and only clear when there
  // is none.
  const auto& commands = list.commands();
  const auto replacesClip = [&](const Command& c) {
    const Box solid = std::holds_alternative<FillCommand>(c) ? dst.bounds() : solidBox(c);
    return solid.x0 <= clip.x0 && solid.y0 <= clip.y0 && clip.x1 <= solid.x1 && clip.y1 <= solid.y1;
  };
  const auto last = std::find_if(commands.rbegin(), commands.rend(), replacesClip);
  const auto first = last == commands.rend() ? commands.begin() : std::prev(last.base());
  if (last == commands.rend()) dst.fill({0, 0, 0, 0}, clip);
  for (auto it = first; it != commands.end(); ++it) {
    const Command& command = *it;
    const Box reach = intersect(commandBox(command, list), clip);
    if (reach.empty()) continue;
    const auto paint = [&](Box part) {
      std::visit(Visit{[&](const FillCommand& f) { dst.fill(f.c, part); },
                       [&](const RectCommand& r) { dst.fillRect(r.x, r.y, r.w, r.h, r.c, part); },
                       [&](const CircleCommand& c) { dst.fillCircle(c.cx, c.cy, c.r, c.c, part); },
                       [&](const RingCommand& r) {
                         dst.fillRing(r.x, r.y, r.w, r.h, r.r, r.t, r.c, part);
                       },
                       [&](const TextCommand& t) { t.face->draw(dst, t.s, t.x, t.y, t.c, part); }},
                 command);
    };
    // Pixels that the next command covers whole and opaquely are its own: skip them here. A
    // rounded rectangle's two overlapping rectangles and a band over the background are
    // painted once this way.
    const Box hidden = std::next(it) == commands.end() ? Box{} : solidBox(*std::next(it));
    const Box under = intersect(hidden, reach);
    if (under.empty()) {
      paint(reach);
      continue;
    }
    for (const Box part :
         {Box{reach.x0, reach.y0, reach.x1, under.y0}, Box{reach.x0, under.y1, reach.x1, reach.y1},
          Box{reach.x0, under.y0, under.x0, under.y1},
          Box{under.x1, under.y0, reach.x1, under.y1}}) {
      if (!part.empty()) paint(part);
    }
  }
}

}  // namespace recomp::gfx
