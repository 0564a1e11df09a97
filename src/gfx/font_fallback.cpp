/*
 * Answers which system face draws a code point by going through two caches, one keyed by code
 * point and style, the other by font file. Failures are cached like successes, so neither lookup
 * is repeated.
 */
#include "gfx/font_fallback.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace recomp::gfx {

std::optional<std::size_t> FontFallback::find(char32_t cp, FaceStyle style) {
  // The style's three values fit in the two low bits: U+4E00 in bold gives 0x4E00 << 2 | 1 =
  // 0x13801.
  const std::uint64_t key = std::uint64_t{cp} << 2 | static_cast<std::uint64_t>(style);
  if (auto it = chosen_.find(key); it != chosen_.end()) return it->second;
  std::optional<std::size_t> face;
  if (auto file = system_.find(cp, style)) {
    face = open(*file);
    // The system's list may promise a character that the face's own map lacks.
    if (face && FT_Get_Char_Index(sources_[*face].face(), cp) == 0) face.reset();
  }
  chosen_.emplace(key, face);
  return face;
}

std::optional<std::size_t> FontFallback::open(const FontFile& file) {
  if (auto it = opened_.find(file); it != opened_.end()) return it->second;
  std::optional<std::size_t> face;
  if (auto bytes = SystemFonts::map(file.path)) {
    if (auto source = FaceSource::load(std::move(bytes), file.index)) {
      // Taken before the push, so it is the new element's index; sources_ only grows, so indexes
      // already cached stay valid.
      face = sources_.size();
      sources_.push_back(std::move(*source));
    }
  }
  opened_.emplace(file, face);
  return face;
}

}  // namespace recomp::gfx
