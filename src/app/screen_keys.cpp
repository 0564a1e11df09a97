// The keyboard and the game controllers: a focus that Tab and the arrows (the d-pad, the left
// stick) move over the buttons of the screen in the order they are drawn, and the keys (A, B)
// that press a button.
#include <algorithm>
#include <optional>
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

// The key that a controller's button stands for: its sides the arrows, A Enter, B Escape.
gfx::KeyPress keyFor(gfx::PadPress press) {
  switch (press.button) {
    case gfx::PadButton::up:
      return {.key = gfx::Key::up};
    case gfx::PadButton::down:
      return {.key = gfx::Key::down};
    case gfx::PadButton::left:
      return {.key = gfx::Key::left};
    case gfx::PadButton::right:
      return {.key = gfx::Key::right};
    case gfx::PadButton::a:
      return {.key = gfx::Key::enter};
    case gfx::PadButton::b:
      return {.key = gfx::Key::escape};
  }
  return {.key = gfx::Key::escape};
}

// Whether `key` moves the focus, and which way: Tab forwards, Shift+Tab back; down and right
// forwards, up and left back.
std::optional<bool> movesBackwards(const gfx::KeyPress& key) {
  switch (key.key) {
    case gfx::Key::tab:
      return key.shift;
    case gfx::Key::up:
    case gfx::Key::left:
      return true;
    case gfx::Key::down:
    case gfx::Key::right:
      return false;
    default:
      return std::nullopt;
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
    case gfx::Key::up:
    case gfx::Key::down:
    case gfx::Key::left:
    case gfx::Key::right:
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

void App::answerKeys(std::span<const gfx::KeyPress> keys, std::span<const gfx::PadPress> pad,
                     bool acted) {
  keysWaiting.insert(keysWaiting.end(), keys.begin(), keys.end());
  for (const gfx::PadPress press : pad)
    keysWaiting.push_back(keyFor(press));
  std::size_t answered = 0;
  for (; answered < keysWaiting.size() && !acted; ++answered) {
    const gfx::KeyPress& key = keysWaiting[answered];
    if (const auto backwards = movesBackwards(key)) {
      kit.focus = ui::stepFocus(kit.hits, kit.focus, *backwards);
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
