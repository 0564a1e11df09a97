// PNG encoding of a canvas, for screenshots.
#pragma once

#include <string>

#include "core/error.h"
#include "gfx/canvas.h"

namespace recomp::gfx {

// The canvas as an 8-bit RGBA PNG file's bytes.
Result<std::string> encodePng(const Canvas& image);

}  // namespace recomp::gfx
