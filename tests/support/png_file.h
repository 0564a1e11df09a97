// Reads a PNG file back into a canvas, for tests that check what a program saved.
#pragma once

#include <png.h>

#include <optional>
#include <string>

#include "gfx/canvas.h"

namespace recomp::test {

inline std::optional<gfx::Canvas> readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_BGRA;  // the canvas's byte order
  gfx::Canvas canvas(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, canvas.pixels(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return canvas;
}

}  // namespace recomp::test
