/*
 * Builds one folder name from a title. The order of steps matters: the check for an empty or
 * device name comes last because trimming can empty the name, as "..." becomes "" and then "_".
 */
#include "sys/start_menu.h"

#include <algorithm>
#include <array>

#include "core/text.h"

namespace recomp::sys {
namespace {

bool forbidden(char c) {
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and count as
  // control characters.
  return static_cast<unsigned char>(c) < 0x20 || std::string_view{"<>:\"/\\|?*"}.contains(c);
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever follows them after a dot.
bool deviceName(std::string_view name) {
  // "nul.txt" is cut to "nul" and compared as "NUL".
  const std::string_view base = name.substr(0, name.find('.'));
  std::string upper{trimSpace(base)};
  std::ranges::transform(upper, upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  constexpr std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
  if (std::ranges::find(plain, upper) != plain.end()) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

std::string startMenuFolder(std::string_view title) {
  std::string name;
  for (const char c : title)
    name += forbidden(c) ? '_' : c;
  while (!name.empty() && (name.back() == '.' || name.back() == ' '))
    name.pop_back();
  if (name.empty() || deviceName(name)) name.insert(0, 1, '_');
  return name;
}

}  // namespace recomp::sys
