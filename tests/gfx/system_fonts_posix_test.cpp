// fontconfig's answers, with the test configuration of tests/CMakeLists.txt (the Noto faces
// alone).
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/system_fonts.h"

namespace recomp::gfx {
namespace {

// Drops the directory, which depends on where the fonts are installed, and turns no answer into
// "(none)" so the table can expect it like a name.
std::string fileName(const std::optional<FontFile>& f) {
  return f ? std::filesystem::path(f->path).filename().string() : std::string{"(none)"};
}

TEST(SystemFonts, FindsTheFaceOfEachScriptInTheWeightAsked) {
  SystemFonts fonts;
  // The style is a wish, the character a must: Thai asked for in mono still gets the Regular sans
  // file, while bold picks a Bold file where the table expects one.
  const struct {
    char32_t cp;
    FaceStyle style;
    const char* file;
  } cases[] = {
      {U'\u65e5', FaceStyle::regular, "NotoSansCJK-Regular.ttc"},
      {U'\uD55C', FaceStyle::regular, "NotoSansCJK-Regular.ttc"},  // Hangul
      {U'\u65e5', FaceStyle::bold, "NotoSansCJK-Bold.ttc"},
      {U'\u0645', FaceStyle::regular, "NotoSansArabic-Regular.ttf"},
      {U'\u0645', FaceStyle::bold, "NotoSansArabic-Bold.ttf"},
      {U'\u05d0', FaceStyle::regular, "NotoSansHebrew-Regular.ttf"},
      {U'\u0e2a', FaceStyle::mono, "NotoSansThai-Regular.ttf"},
      {U'\u0928', FaceStyle::regular, "NotoSansDevanagari-Regular.ttf"},
      {U'\U00050000', FaceStyle::regular, "(none)"},  // unassigned: no face has it
  };
  for (const auto& c : cases) {
    // The code point is cast for the message because C++20 streams refuse a char32_t.
    EXPECT_EQ(fileName(fonts.find(c.cp, c.style)), c.file)
        << std::hex << static_cast<std::uint32_t>(c.cp);
  }
}

TEST(SystemFonts, AFileIsMappedOnlyWhenItCanBeRead) {
  SystemFonts fonts;
  const auto face = fonts.find(U'\u05d0', FaceStyle::regular);
  // Stops here when nothing was found, since the next line reads the path through the optional.
  ASSERT_TRUE(face);
  EXPECT_NE(SystemFonts::map(face->path), nullptr);
  EXPECT_EQ(SystemFonts::map("/nonexistent/font.ttf"), nullptr);
}

}  // namespace
}  // namespace recomp::gfx
