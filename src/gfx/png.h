// PNG encoding of a canvas, for screenshots, and decoding of the program's own images.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "gfx/canvas.h"

namespace recomp::gfx {

// The canvas as an 8-bit RGBA PNG file's bytes.
Result<std::string> encodePng(const Canvas& image);

// The PNG file's bytes as a canvas.
Result<Canvas> decodePng(std::string_view bytes);

}  // namespace recomp::gfx
