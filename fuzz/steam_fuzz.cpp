// The library-list scanner against a reference that tries a match of
// "path" [ \t\n\f\r]+ "([^"]+)" at every position, leftmost first, without overlaps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "port/game_search.h"

namespace {

// Unlike std::isspace, this leaves out the vertical tab, which the pattern's class lacks.
bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The end of a match at `i` and its captured text, or 0.
std::size_t matchAt(std::string_view s, std::size_t i, std::string_view& captured) {
  constexpr std::string_view key = "\"path\"";
  if (s.substr(i, key.size()) != key) return 0;
  std::size_t j = i + key.size();
  const std::size_t spaces = j;
  while (j < s.size() && space(s[j]))
    ++j;
  if (j == spaces || j >= s.size() || s[j] != '"') return 0;
  const std::size_t open = ++j;
  while (j < s.size() && s[j] != '"')
    ++j;
  // An unclosed or empty value is no match. For `"path" "/g"` at 0, open is 8 and j stops at 10,
  // so the result is 11.
  if (j >= s.size() || j == open) return 0;
  captured = s.substr(open, j - open);
  return j + 1;
}

std::vector<std::string> reference(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::string_view captured;
    if (const std::size_t end = matchAt(s, i, captured); end > 0) {
      std::string path;
      for (std::size_t k = 0; k < captured.size(); ++k) {
        path += captured[k];
        // A doubled backslash keeps its first half and skips the second: three in a row give two,
        // and a lone one stays.
        if (captured.substr(k, 2) == "\\\\") ++k;
      }
      out.push_back(std::move(path));
      // Resuming past the closing quote keeps matches apart: `"path" "path" "x"` yields only
      // `path`.
      i = end;
    } else {
      // A failed try moves one character, so `"path""path" "x"` still yields `x` from index 6.
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in{reinterpret_cast<const char*>(data), size};
  const auto got = recomp::port::vdfLibraryPaths(in);
  const auto want = reference(in);
  // Order and repeats count, since the reference neither sorts nor removes duplicates.
  if (got != want) {
    recomp::fuzz::printEscaped("text", in);
    for (const auto& p : got)
      recomp::fuzz::printEscaped("scanned", p);
    for (const auto& p : want)
      recomp::fuzz::printEscaped("reference", p);
    recomp::fuzz::fail("the scanner differs from the reference");
  }
  return 0;
}
