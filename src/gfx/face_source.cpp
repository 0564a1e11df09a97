#include "gfx/face_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fmt/format.h>
#include <hb.h>

namespace recomp::gfx {

Result<FaceSource> FaceSource::parse(std::string_view bytes) {
  FaceSource source;
  source.bytes_ = bytes;

  FT_Library library = nullptr;
  if (FT_Error err = FT_Init_FreeType(&library); err != 0) {
    return fail(fmt::format("freetype: cannot start (error {:#04x})", err));
  }
  source.library_.reset(library, FT_Done_FreeType);

  FT_Face face = nullptr;
  FT_Error err = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                    static_cast<FT_Long>(bytes.size()), 0, &face);
  if (err != 0) return fail(fmt::format("freetype: not a font (error {:#04x})", err));
  // The face must be released before its library; the deleter keeps the library alive.
  source.face_.reset(face, [library = source.library_](FT_Face f) { FT_Done_Face(f); });

  // Only TrueType outlines: a face without a glyf table (CFF, bitmap-only) is refused.
  FT_ULong glyfLength = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyfLength) != 0 || glyfLength == 0) {
    return fail("freetype: not a TrueType face (no glyf table)");
  }

  hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  source.shaping_.reset(hb_face_create(blob, 0), hb_face_destroy);
  hb_blob_destroy(blob);  // the face holds its own reference
  return source;
}

}  // namespace recomp::gfx
