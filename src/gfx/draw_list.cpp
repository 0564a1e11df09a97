#include "gfx/draw_list.h"

#include <algorithm>
#include <cmath>

namespace recomp::gfx {
namespace {

// More boxes than this are merged into one: each costs a replay of the list.
constexpr std::size_t kMaxBoxes = 8;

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
  while (boxes.size() > kMaxBoxes) {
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

}  // namespace

Box commandBox(const Command& command, const DrawList& list) {
  const Box box = std::visit(
      Visit{[&](const FillCommand&) { return list.bounds(); },
            [](const RectCommand& r) { return around(r.x, r.y, r.x + r.w, r.y + r.h); },
            [](const CircleCommand& c) {
              return c.r > 0 ? around(c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r) : Box{};
            },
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
  const auto add = [&](const std::vector<Command>& cmds, const DrawList& list) {
    for (std::size_t i = prefix; i < cmds.size() - suffix; ++i) {
      if (Box box = commandBox(cmds[i], list); !box.empty()) boxes.push_back(box);
    }
  };
  add(a, before);
  add(b, after);
  merge(boxes);
  return boxes;
}

void rasterise(const DrawList& list, Canvas& dst, Box clip) {
  clip = intersect(clip, dst.bounds());
  if (clip.empty()) return;
  dst.fill({0, 0, 0, 0}, clip);
  for (const Command& command : list.commands()) {
    if (intersect(commandBox(command, list), clip).empty()) continue;
    std::visit(Visit{[&](const FillCommand& f) { dst.fill(f.c, clip); },
                     [&](const RectCommand& r) { dst.fillRect(r.x, r.y, r.w, r.h, r.c, clip); },
                     [&](const CircleCommand& c) { dst.fillCircle(c.cx, c.cy, c.r, c.c, clip); },
                     [&](const TextCommand& t) { t.face->draw(dst, t.s, t.x, t.y, t.c, clip); }},
               command);
  }
}

}  // namespace recomp::gfx
