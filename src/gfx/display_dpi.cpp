/*
 * Scans resource text line by line; the first line that starts with the key decides the result,
 * even when its value is unusable.
 */
#include "gfx/display_dpi.h"

#include <charconv>

namespace recomp::gfx {

double xftDpi(std::string_view resources) {
  constexpr std::string_view key = "Xft.dpi:";
  while (!resources.empty()) {
    const auto nl = resources.find('\n');
    std::string_view line = resources.substr(0, nl);
    resources = nl == std::string_view::npos ? std::string_view{} : resources.substr(nl + 1);
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
      line.remove_prefix(1);
    double dpi = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), dpi);
    // Written as a negation so that NaN, which from_chars can parse, also gives 0.
    if (ec != std::errc{} || !(dpi > 0)) return 0;
    return dpi;
  }
  return 0;
}

}  // namespace recomp::gfx
