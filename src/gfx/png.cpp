/*
 * Converts between a canvas and PNG bytes in memory through libpng's simplified interface,
 * returning libpng's message on failure.
 */
#include "gfx/png.h"

#include <png.h>

#include <string_view>

namespace recomp::gfx {

Result<std::string> encodePng(const Canvas& image) {
  if (image.width() == 0 || image.height() == 0) return fail("png: the image is empty");
  // The simplified interface reports errors in `message` instead of jumping out of us.
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width());
  info.height = static_cast<png_uint_32>(image.height());
  info.format = PNG_FORMAT_BGRA;  // the canvas's byte order
  // The stride counts components, here one byte each: a canvas 100 pixels wide has 400.
  const png_int_32 stride = image.width() * 4;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size, which the second call needs for its buffer
  // and then sets to the bytes written.
  if (!png_image_write_to_memory(&info, nullptr, &size, 0, image.pixels(), stride, nullptr)) {
    return fail("png: " + std::string{info.message});
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&info, bytes.data(), &size, 0, image.pixels(), stride, nullptr)) {
    return fail("png: " + std::string{info.message});
  }
  bytes.resize(size);
  return bytes;
}

Result<Canvas> decodePng(std::string_view bytes) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&info, bytes.data(), bytes.size())) {
    return fail("png: " + std::string{info.message});
  }
  // Set between the two read calls: the first stores the file's own format here, and the second
  // converts to whatever it finds.
  info.format = PNG_FORMAT_BGRA;
  Canvas image(static_cast<int>(info.width), static_cast<int>(info.height));
  if (!png_image_finish_read(&info, nullptr, image.pixels(), 0, nullptr)) {
    png_image_free(&info);
    return fail("png: " + std::string{info.message});
  }
  return image;
}

}  // namespace recomp::gfx
