// Manifest decoding of arbitrary bytes: an error or a manifest, never a crash; a decoded
// manifest's derived texts are safe to compute.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "port/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in{reinterpret_cast<const char*>(data), size};
  const auto m = recomp::port::decodeManifest(in);
  if (!m) {
    if (m.error().message().empty()) recomp::fuzz::fail("a decoding error without a message");
    return 0;
  }
  (void)m->filesText();
  (void)recomp::port::parseAccent(m->Accent);
  return 0;
}
