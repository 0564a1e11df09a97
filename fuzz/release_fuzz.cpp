// The newer-release choice over arbitrary answers: never a crash, a release is offered only
// when its tag differs from the running version, and what is offered is plain text the header
// can draw: at most 200 characters, no white space, no control character. Input: the version,
// NUL, the answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "port/release.h"
#include "split.h"

namespace {

// The JSON decoder gives valid UTF-8 only, so characters are the bytes that start one.
bool plainText(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xc0) != 0x80) ++characters;
    const bool c1 =
        b == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0;
    if (b <= 0x20 || b == 0x7f || c1) return false;
  }
  return characters <= 200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto texts = recomp::fuzz::splitInput(data, size, 2);
  const std::string_view version = texts[0];
  const std::string_view list = texts.size() > 1 ? texts[1] : std::string_view{};
  const recomp::port::Release r = recomp::port::newer(list, version);
  if ((!r.tag.empty() || !r.url.empty()) && r.tag == version) {
    recomp::fuzz::printEscaped("version", version);
    recomp::fuzz::printEscaped("list", list);
    recomp::fuzz::fail("the running version is offered as newer");
  }
  if (recomp::port::newer(list, r.tag) != recomp::port::Release{} && !r.tag.empty()) {
    recomp::fuzz::printEscaped("list", list);
    recomp::fuzz::fail("the offered release is offered again to itself");
  }
  if (!plainText(r.tag) || !plainText(r.url)) {
    recomp::fuzz::printEscaped("tag", r.tag);
    recomp::fuzz::printEscaped("url", r.url);
    recomp::fuzz::fail("an offered tag or address is no plain text");
  }
  (void)recomp::port::isHttpsAddress(r.url);
  return 0;
}
