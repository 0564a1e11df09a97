// A face parsed once, from the program's own data or from a font file of the system; text
// faces of every size are made from it.
#pragma once

#include <memory>
#include <string_view>

#include "core/error.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_blob_t;
struct hb_face_t;

namespace recomp::gfx {

class FaceSource {
 public:
  // Parses `bytes`, which must outlive the source (they are the executable's own data). Only
  // TrueType outlines.
  static Result<FaceSource> parse(std::string_view bytes);
  // Face `index` of a font file whose bytes `file` holds; the source keeps them. Any face with
  // scalable outlines (TrueType or CFF), as systems have them.
  static Result<FaceSource> load(std::shared_ptr<hb_blob_t> file, unsigned index);

  std::string_view bytes() const { return bytes_; }
  FT_FaceRec_* face() const { return face_.get(); }
  // The same bytes as HarfBuzz reads them for shaping.
  hb_face_t* shaping() const { return shaping_.get(); }

 private:
  FaceSource() = default;
  static Result<FaceSource> open(std::string_view bytes, unsigned index);

  std::shared_ptr<hb_blob_t> file_;  // the bytes of a system face; empty for the program's own
  std::string_view bytes_;
  // Each source has its own FreeType library, so sources share no state between threads.
  std::shared_ptr<FT_LibraryRec_> library_;
  std::shared_ptr<FT_FaceRec_> face_;
  std::shared_ptr<hb_face_t> shaping_;
};

}  // namespace recomp::gfx
