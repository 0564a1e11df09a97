// The program's three faces, embedded into the test executable (see tests/CMakeLists.txt),
// parsed as start-up parses them.
#pragma once

#include <string_view>
#include <vector>

#include "gfx/face_source.h"

namespace embedded {
std::string_view fontRegular();
std::string_view fontBold();
std::string_view fontMono();
}  // namespace embedded

namespace recomp::test {

// Regular, bold and monospaced, in face-kind order.
inline std::vector<gfx::FaceSource> faceSources() {
  std::vector<gfx::FaceSource> srcs;
  for (std::string_view bytes :
       {embedded::fontRegular(), embedded::fontBold(), embedded::fontMono()}) {
    srcs.push_back(*gfx::FaceSource::parse(bytes));
  }
  return srcs;
}

}  // namespace recomp::test
