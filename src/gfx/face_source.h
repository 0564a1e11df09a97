// A TrueType face parsed once from the program's own data; text faces of every size are made
// from it.
#pragma once

#include <memory>
#include <string_view>

#include "core/error.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_face_t;

namespace recomp::gfx {

class FaceSource {
 public:
  // Parses `bytes`, which must outlive the source (they are the executable's own data).
  static Result<FaceSource> parse(std::string_view bytes);

  std::string_view bytes() const { return bytes_; }
  FT_FaceRec_* face() const { return face_.get(); }
  // The same bytes as HarfBuzz reads them for shaping.
  hb_face_t* shaping() const { return shaping_.get(); }

 private:
  FaceSource() = default;

  std::string_view bytes_;
  // Each source has its own FreeType library, so sources share no state between threads.
  std::shared_ptr<FT_LibraryRec_> library_;
  std::shared_ptr<FT_FaceRec_> face_;
  std::shared_ptr<hb_face_t> shaping_;
};

}  // namespace recomp::gfx
