// Clean against a reference made of its four passes, written as plainly as they read: each
// pass scans the whole text left to right and replaces non-overlapping matches.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "term/clean.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of a match at `i`, or 0. Each pass supplies its pattern and its replacement.
template <typename Match, typename Replace>
std::string pass(std::string_view s, Match match, Replace replace) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (const std::size_t n = match(s, i); n > 0) {
      out += replace(s.substr(i, n));
      i += n;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// ESC [ digits* C
std::size_t cursorRight(std::string_view s, std::size_t i) {
  if (s.substr(i, 2) != "\x1b[") return 0;
  std::size_t j = i + 2;
  while (j < s.size() && digit(s[j]))
    ++j;
  return j < s.size() && s[j] == 'C' ? j + 1 - i : 0;
}

// The spaces of a cursor forward: no digits or more than a signed 64-bit number holds give 1;
// the program caps the count at its console's 250 columns.
std::string spaces(std::string_view match) {
  const std::string_view digits = match.substr(2, match.size() - 3);
  if (digits.empty()) return " ";
  const std::size_t first = digits.find_first_not_of('0');
  const std::string_view significant =
      first == std::string_view::npos ? std::string_view{} : digits.substr(first);
  constexpr std::string_view int64Max = "9223372036854775807";
  if (significant.size() > int64Max.size() ||
      (significant.size() == int64Max.size() && significant > int64Max)) {
    return " ";
  }
  std::uint64_t n = 0;
  for (char c : significant) {
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > 250) break;
  }
  return std::string(n > 250 ? 250 : n, ' ');
}

// ESC [ digits+ ; 1 H
std::size_t toLineStart(std::string_view s, std::size_t i) {
  if (s.substr(i, 2) != "\x1b[") return 0;
  std::size_t j = i + 2;
  while (j < s.size() && digit(s[j]))
    ++j;
  if (j == i + 2) return 0;
  return s.substr(j, 3) == ";1H" ? j + 3 - i : 0;
}

// ESC [ [0-9;?]* letter  |  ESC ] [^BEL]* BEL  |  ESC [=>]
std::size_t escapes(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size() || s[i] != kEsc) return 0;
  const char second = s[i + 1];
  if (second == '=' || second == '>') return 2;
  if (second == ']') {
    const std::size_t bel = s.find(kBel, i + 2);
    return bel == std::string_view::npos ? 0 : bel + 1 - i;
  }
  if (second != '[') return 0;
  std::size_t j = i + 2;
  while (j < s.size() && (digit(s[j]) || s[j] == ';' || s[j] == '?'))
    ++j;
  return j < s.size() && letter(s[j]) ? j + 1 - i : 0;
}

std::size_t crLf(std::string_view s, std::size_t i) {
  return s.substr(i, 2) == "\r\n" ? 2 : 0;
}

std::string reference(std::string_view s) {
  std::string t = pass(s, cursorRight, spaces);
  t = pass(t, toLineStart, [](std::string_view) { return std::string{"\n"}; });
  t = pass(t, escapes, [](std::string_view) { return std::string{}; });
  return pass(t, crLf, [](std::string_view) { return std::string{"\n"}; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in{reinterpret_cast<const char*>(data), size};
  const std::string got = recomp::term::Clean(in);
  const std::string want = reference(in);
  if (got != want) {
    recomp::fuzz::printEscaped("input", in);
    recomp::fuzz::printEscaped("Clean", got);
    recomp::fuzz::printEscaped("reference", want);
    recomp::fuzz::fail("Clean differs from its four passes");
  }
  return 0;
}
