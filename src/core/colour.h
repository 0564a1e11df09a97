// A colour with 8 bits per channel and straight (not premultiplied) alpha.
#pragma once

#include <cstdint>

namespace recomp {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Colour&, const Colour&) = default;
};

}  // namespace recomp
