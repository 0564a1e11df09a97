#include "gfx/face_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fmt/format.h>
#include <hb.h>

namespace recomp::gfx {

Result<FaceSource> FaceSource::open(std::string_view bytes, unsigned index) {
  FaceSource source;
  source.bytes_ = bytes;

  FT_Library library = nullptr;
  if (FT_Error err = FT_Init_FreeType(&library); err != 0) {
    return fail(fmt::format("freetype: cannot start (error {:#04x})", err));
  }
  source.library_.reset(library, FT_Done_FreeType);

  FT_Face face = nullptr;
  FT_Error err =
      FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(index), &face);
  if (err != 0) return fail(fmt::format("freetype: not a font (error {:#04x})", err));
  // The face must be released before its library; the deleter keeps the library alive.
  source.face_.reset(face, [library = source.library_](FT_Face f) { FT_Done_Face(f); });

  hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  source.shaping_.reset(hb_face_create(blob, index), hb_face_destroy);
  hb_blob_destroy(blob);  // the face holds its own reference
  return source;
}

namespace {

bool hasTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length != 0;
}

}  // namespace

Result<FaceSource> FaceSource::parse(std::string_view bytes) {
  auto source = open(bytes, 0);
  if (!source) return source;
  // Only TrueType outlines: a face without a glyf table (CFF, bitmap-only) is refused.
  if (!hasTable(source->face(), TTAG_glyf)) {
    return fail("freetype: not a TrueType face (no glyf table)");
  }
  return source;
}

Result<FaceSource> FaceSource::load(std::shared_ptr<hb_blob_t> file, unsigned index) {
  unsigned length = 0;
  const char* data = hb_blob_get_data(file.get(), &length);
  if (data == nullptr || length == 0) return fail("freetype: an empty font file");
  auto source = open({data, length}, index);
  if (!source) return source;
  // Drawn from outlines only: a face of (colour) bitmaps alone would draw nothing.
  FT_Face face = source->face();
  if (!hasTable(face, TTAG_glyf) && !hasTable(face, TTAG_CFF) && !hasTable(face, TTAG_CFF2)) {
    return fail("freetype: not an outline face");
  }
  source->file_ = std::move(file);
  return source;
}

}  // namespace recomp::gfx
