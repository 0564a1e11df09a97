// The system's faces as the text sees them: one face per code point and style, each file
// opened once.
#include "gfx/font_fallback.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

namespace recomp::gfx {
namespace {

TEST(FontFallback, ACodePointGetsAFaceThatHasItAndOneFileServesAllItHas) {
  FontFallback fallback;
  const char32_t cjk[] = {U'\u65e5', U'\u672c', U'\u8a9e', U'\uD55C'};
  std::optional<std::size_t> first;
  for (const char32_t cp : cjk) {
    const auto face = fallback.find(cp, FaceStyle::regular);
    ASSERT_TRUE(face) << std::hex << static_cast<std::uint32_t>(cp);
    EXPECT_NE(FT_Get_Char_Index(fallback.source(*face).face(), cp), 0u);
    if (!first) first = face;
    EXPECT_EQ(face, first);  // the same CJK face, opened once
  }
  EXPECT_EQ(fallback.find(U'\u65e5', FaceStyle::regular), first);
  // A code point that no face has stays without one, also when asked again.
  EXPECT_FALSE(fallback.find(U'\U00050000', FaceStyle::regular));
  EXPECT_FALSE(fallback.find(U'\U00050000', FaceStyle::regular));
}

}  // namespace
}  // namespace recomp::gfx
