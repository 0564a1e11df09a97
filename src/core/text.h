// White space in the ASCII sense (space, tab, LF, VT, FF, CR), for trimming program output and
// file names.
#pragma once

#include <string_view>

namespace recomp {

constexpr bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr std::string_view trimSpace(std::string_view s) {
  while (!s.empty() && isAsciiSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isAsciiSpace(s.back()))
    s.remove_suffix(1);
  return s;
}

}  // namespace recomp
