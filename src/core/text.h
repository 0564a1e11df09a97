// ASCII digits; white space in the ASCII sense (space, tab, LF, VT, FF, CR), for trimming program
// output and file names; the white space of patterns; control characters.
#pragma once

#include <string_view>

namespace recomp {

constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// White space as the regular expressions that step lines and Steam's library list were first
// matched with know it (\s): space, tab, LF, FF and CR, but not VT.
constexpr bool isPatternSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// A control character: C0 (U+0000 to U+001F), DEL, or C1 (U+0080 to U+009F). Terminals and
// log readers act on them instead of showing them.
constexpr bool isControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

constexpr std::string_view trimSpace(std::string_view s) {
  while (!s.empty() && isAsciiSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isAsciiSpace(s.back()))
    s.remove_suffix(1);
  return s;
}

}  // namespace recomp
