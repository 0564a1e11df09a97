// The faces of the system that draw what the program's own faces lack. A code point's face is
// looked up once per style, and each face file is opened once, for the fallback's life. Used by
// one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gfx/face_source.h"
#include "gfx/system_fonts.h"

namespace recomp::gfx {

class FontFallback {
 public:
  FontFallback() = default;

  // The number of the face (an index for `source`) that draws `cp` in `style`; none when no
  // face of the system has it.
  std::optional<std::size_t> find(char32_t cp, FaceStyle style);
  const FaceSource& source(std::size_t i) const { return sources_.at(i); }

 private:
  std::optional<std::size_t> open(const FontFile& file);

  SystemFonts system_;
  std::vector<FaceSource> sources_;
  std::map<FontFile, std::optional<std::size_t>> opened_;
  // By code point and style; none: no face has it.
  std::unordered_map<std::uint64_t, std::optional<std::size_t>> chosen_;
};

}  // namespace recomp::gfx
