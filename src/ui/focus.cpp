#include "ui/focus.h"

#include <algorithm>

namespace recomp::ui {

Focus focusOf(const hit& h) {
  return {.scope = h.scope, .label = h.label, .nth = h.nth};
}

const hit* findFocus(std::span<const hit> hits, const Focus& focus) {
  const auto it = std::ranges::find_if(hits, [&](const hit& h) {
    return h.scope == focus.scope && h.nth == focus.nth && h.label == focus.label;
  });
  return it == hits.end() ? nullptr : &*it;
}

std::optional<Focus> followFocus(std::span<const hit> hits, const Focus& focus,
                                 std::optional<std::size_t> pressedAt) {
  if (findFocus(hits, focus)) return focus;
  if (pressedAt && *pressedAt < hits.size() && hits[*pressedAt].scope == focus.scope)
    return focusOf(hits[*pressedAt]);
  return std::nullopt;
}

std::optional<Focus> stepFocus(std::span<const hit> hits, const std::optional<Focus>& current,
                               bool backwards) {
  if (hits.empty()) return std::nullopt;
  const std::size_t n = hits.size();
  const hit* at = current ? findFocus(hits, *current) : nullptr;
  std::size_t next = backwards ? n - 1 : 0;
  if (at) {
    const auto i = static_cast<std::size_t>(at - hits.data());
    next = backwards ? (i + n - 1) % n : (i + 1) % n;
  }
  return focusOf(hits[next]);
}

}  // namespace recomp::ui
