// The newer-release choice over arbitrary answers: never a crash, and a release is offered
// only when its tag differs from the running version. Input: the version, NUL, the answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "port/release.h"
#include "split.h"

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
  (void)recomp::port::isHttpsAddress(r.url);
  return 0;
}
