// The keyboard: a focus that Tab moves over the buttons of the screen in the order they are
// drawn, and the keys that press a button.
#include <algorithm>
#include <string_view>

#include "app/app.h"
#include "ui/focus.h"

namespace recomp::app {
namespace {

// The label of the button that Escape presses in scope `s` (a screen or the question); empty
// where there is none.
std::string_view escapeLabel(int s) {
  switch (s) {
    case screenWork:
      return "Cancel";
    case screenFail:
      return "Back";
    case questionScope:
      return "Keep building";
    default:
      return {};
  }
}

// The region that `key` presses among the regions of the last frame, or null.
const ui::hit* pressedBy(const gfx::KeyPress& key, const ui::Kit& kit, int s) {
  if (key.repeat) return nullptr;  // holding a key down presses its button once
  const ui::hit* focused = kit.focus ? ui::findFocus(kit.hits, *kit.focus) : nullptr;
  const auto first = [&](auto&& which) -> const ui::hit* {
    const auto it = std::ranges::find_if(kit.hits, which);
    return it == kit.hits.end() ? nullptr : &*it;
  };
  switch (key.key) {
    case gfx::Key::space:
      return focused;
    case gfx::Key::enter:
      return focused ? focused : first([](const ui::hit& h) { return h.primary; });
    case gfx::Key::escape: {
      const std::string_view label = escapeLabel(s);
      return label.empty() ? nullptr : first([&](const ui::hit& h) { return h.label == label; });
    }
    case gfx::Key::tab:
      return nullptr;
  }
  return nullptr;
}

// The same, only when that region belongs to scope `s`: queued work may have changed the
// screen since the last frame was drawn.
const ui::hit* pressed(const gfx::KeyPress& key, const ui::Kit& kit, int s) {
  const ui::hit* h = pressedBy(key, kit, s);
  return h && h->scope == s ? h : nullptr;
}

}  // namespace

void App::answerKeys(std::span<const gfx::KeyPress> keys, bool acted) {
  keysWaiting.insert(keysWaiting.end(), keys.begin(), keys.end());
  std::size_t answered = 0;
  for (; answered < keysWaiting.size() && !acted; ++answered) {
    const gfx::KeyPress& key = keysWaiting[answered];
    if (key.key == gfx::Key::tab) {
      kit.focus = ui::stepFocus(kit.hits, kit.focus, key.shift);
      kit.ring = kit.focus.has_value();
    } else if (const ui::hit* h = pressed(key, kit, shownScope())) {
      if (kit.focus && ui::focusOf(*h) == *kit.focus)
        pressedFocusAt = static_cast<std::size_t>(h - kit.hits.data());
      const auto action = h->fn;  // a copy: the action may change what is drawn next
      action();
      acted = true;
    }
  }
  keysWaiting.erase(keysWaiting.begin(),
                    keysWaiting.begin() + static_cast<std::ptrdiff_t>(answered));
}

}  // namespace recomp::app
