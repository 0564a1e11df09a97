// The system's own way of finding a face for a code point that the program's faces lack:
// fontconfig on Linux (opened at run time, so the program also starts without it), DirectWrite's
// system font fallback on Windows.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct hb_blob_t;

namespace recomp::gfx {

// Which of the program's faces a system face stands in for.
enum class FaceStyle { regular, bold, mono };

// One face of a font file: a file may hold several (a TrueType collection).
struct FontFile {
  std::string path;
  unsigned index = 0;
  friend auto operator<=>(const FontFile&, const FontFile&) = default;
};

class SystemFonts {
 public:
  // Cheap: the system is asked nothing until the first find.
  SystemFonts();
  SystemFonts(SystemFonts&&) noexcept;
  SystemFonts& operator=(SystemFonts&&) noexcept;
  ~SystemFonts();

  // A face of the system that has `cp`, of `style`'s kind where the system has a choice; none
  // when no face has it or the system cannot be asked.
  std::optional<FontFile> find(char32_t cp, FaceStyle style);

  // A font file's bytes, read-only, for as long as the blob lives; null when it cannot be read.
  static std::shared_ptr<hb_blob_t> map(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace recomp::gfx
