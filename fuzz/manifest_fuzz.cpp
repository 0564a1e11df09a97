// Manifest decoding of arbitrary bytes: an error or a manifest, never a crash; a decoded
// manifest's derived texts are safe to compute, and none of its names leads out of the build
// root or onto it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "check.h"
#include "port/manifest.h"
#include "port/state.h"

namespace {

// `folder` (built as the program builds it) lies inside /root, below it, also read lexically.
bool inside(const std::string& folder) {
  const std::string normal = std::filesystem::path{folder}.lexically_normal().string();
  return normal.starts_with("/root/") && normal.size() > 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in{reinterpret_cast<const char*>(data), size};
  const auto m = recomp::port::decodeManifest(in);
  if (!m) {
    if (m.error().message().empty()) recomp::fuzz::fail("a decoding error without a message");
    return 0;
  }
  if (!m->Repo.empty() && !inside(recomp::port::repoDir("/root", m->Repo))) {
    recomp::fuzz::printEscaped("repo", m->Repo);
    recomp::fuzz::fail("the build folder is not inside the build root");
  }
  for (const auto& source : m->Sources) {
    if (!inside("/root/" + source.Dir)) {
      recomp::fuzz::printEscaped("dir", source.Dir);
      recomp::fuzz::fail("a source's folder is not inside the build root");
    }
  }
  (void)m->filesText();
  (void)recomp::port::parseAccent(m->Accent);
  return 0;
}
