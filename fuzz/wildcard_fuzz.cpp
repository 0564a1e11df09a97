// The wildcard matcher against the slow reference. Input: one byte (odd: both separators of
// Windows, even: '/' only), the pattern, NUL, the name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "core/wildcard.h"
#include "split.h"
#include "wildcard_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::u32string_view separators = (data[0] & 1) != 0 ? U"/\\" : U"/";
  const auto texts = recomp::fuzz::splitInput(data + 1, size - 1, 2);
  const std::string_view pattern = texts[0];
  const std::string_view name = texts.size() > 1 ? texts[1] : std::string_view{};
  if (pattern.size() > 256 || name.size() > 1024)
    return -1;  // the reference's table grows with both

  const auto parsed = recomp::WildcardPattern::parse(pattern, separators);
  const bool wellFormed = recomp::fuzz::parseReference(pattern).has_value();
  const bool got = recomp::wildcardMatch(pattern, name, separators);
  const bool want = recomp::fuzz::referenceMatch(pattern, name, separators);
  if (parsed.has_value() != wellFormed || got != want || (parsed && parsed->matches(name) != got)) {
    recomp::fuzz::printEscaped("pattern", pattern);
    recomp::fuzz::printEscaped("name", name);
    std::fprintf(stderr, "separators %zu, parsed %d, reference parsed %d, match %d, reference %d\n",
                 separators.size(), parsed.has_value(), wellFormed, got, want);
    recomp::fuzz::fail("the matcher differs from the reference");
  }
  return 0;
}
