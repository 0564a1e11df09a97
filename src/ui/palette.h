// The colours of the whole interface, fixed for the program's life. The game's own accent
// colour stands beside them and comes from its manifest.
#pragma once

#include <algorithm>

#include "core/colour.h"

namespace recomp::ui {

inline constexpr Colour bg{0x10, 0x13, 0x1a, 0xff};           // the whole window
inline constexpr Colour panel{0x1a, 0x1f, 0x2b, 0xff};        // cards, tracks, disabled buttons
inline constexpr Colour edge{0x2a, 0x31, 0x42, 0xff};         // ordinary buttons
inline constexpr Colour ink{0xe8, 0xea, 0xf0, 0xff};          // main text
inline constexpr Colour dim{0x9a, 0xa3, 0xb5, 0xff};          // secondary text
inline constexpr Colour good{0x4c, 0xc3, 0x8a, 0xff};         // the game was found
inline constexpr Colour warn{0xe5, 0xb4, 0x50, 0xff};         // the game is missing; notices
inline constexpr Colour bad{0xff, 0x6b, 0x6b, 0xff};          // a failed build
inline constexpr Colour white{0xff, 0xff, 0xff, 0xff};        // labels of primary buttons
inline constexpr Colour consoleBack{0x0a, 0x0c, 0x11, 0xff};  // console panels
inline constexpr Colour headerBand{0x0b, 0x0e, 0x14, 0xff};   // the header behind the title
inline constexpr Colour shade{0x05, 0x06, 0x0a, 0xb4};        // over a screen behind a question

// `c` made lighter by `amount` in each channel (a lit button, the bar's highlight), opaque.
constexpr Colour lighter(Colour c, int amount) {
  const auto up = [amount](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::min(v + amount, 255));
  };
  return {up(c.r), up(c.g), up(c.b), 255};
}

}  // namespace recomp::ui
