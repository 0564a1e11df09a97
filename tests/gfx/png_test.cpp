/*
 * Checks the PNG encoder against libpng's own reader, then the decoder against the encoder, and
 * that both answer bad input with an error.
 */
#include "gfx/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string_view>
#include <vector>

namespace recomp::gfx {
namespace {

TEST(Png, RoundTripsEveryPixelWithItsAlpha) {
  Canvas c(7, 5);
  c.fill({10, 20, 30, 255}, c.bounds());
  // Boxes exclude their right and bottom ends: this one covers columns 2 to 4 of rows 1 to 3, the
  // next the whole last column.
  c.fill({200, 100, 50, 128}, {2, 1, 5, 4});
  c.fill({0, 0, 0, 0}, {6, 0, 7, 5});
  auto bytes = encodePng(c);
  ASSERT_TRUE(bytes) << bytes.error().message();
  ASSERT_TRUE(bytes->starts_with("\x89PNG\r\n\x1a\n"));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes->data(), bytes->size()));
  // Blue, green, red, alpha in memory order, so each pixel fills one 32-bit value that compares
  // directly with the canvas's.
  image.format = PNG_FORMAT_BGRA;
  ASSERT_EQ(image.width, 7u);
  ASSERT_EQ(image.height, 5u);
  std::vector<std::uint32_t> pixels(std::size_t{7} * 5);
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 7 * 4, nullptr));
  for (int i = 0; i < 35; ++i)
    EXPECT_EQ(pixels[i], c.pixels()[i]) << i;
}

TEST(Png, AnEmptyImageIsAnError) {
  EXPECT_FALSE(encodePng(Canvas{}));
}

TEST(Png, DecodesWhatItEncodesAndRefusesWhatIsNoPng) {
  Canvas c(3, 2);
  c.fill({1, 2, 3, 4}, c.bounds());
  c.fill({250, 0, 9, 255}, {1, 0, 2, 1});
  const auto bytes = encodePng(c);
  ASSERT_TRUE(bytes);
  const auto back = decodePng(*bytes);
  ASSERT_TRUE(back) << back.error().message();
  ASSERT_EQ(back->width(), 3);
  ASSERT_EQ(back->height(), 2);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(back->pixels()[i], c.pixels()[i]) << i;
  // Nothing at all, another format's signature, and a PNG cut in half, whose start is valid but
  // whose data ends early.
  for (const std::string_view bad : {std::string_view{}, std::string_view{"GIF89a"},
                                     std::string_view{*bytes}.substr(0, bytes->size() / 2)}) {
    const auto refused = decodePng(bad);
    ASSERT_FALSE(refused) << bad.size();
    EXPECT_TRUE(refused.error().message().starts_with("png: ")) << refused.error().message();
  }
}

}  // namespace
}  // namespace recomp::gfx
