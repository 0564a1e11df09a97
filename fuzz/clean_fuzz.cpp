// Clean against a reference made of its four passes, written as plainly as they read: each
// pass scans the whole text left to right and replaces non-overlapping matches. Then the same
// input cut into blocks and cleaned through a stream: the pieces joined are Clean of the whole,
// and decoding them one by one gives the characters of the whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "core/unicode.h"
#include "term/clean.h"
#include "term/clean_stream.h"

namespace {

constexpr char escByte = '\x1b';
constexpr char belByte = '\x07';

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
  if (i + 1 >= s.size() || s[i] != escByte) return 0;
  const char second = s[i + 1];
  if (second == '=' || second == '>') return 2;
  if (second == ']') {
    const std::size_t bel = s.find(belByte, i + 2);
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

// A few cut points taken from the input itself, so that a crashing input replays the same cuts.
std::vector<std::size_t> cutPoints(std::string_view in) {
  std::uint64_t h = 14695981039346656037u;  // FNV-1a
  for (unsigned char c : in)
    h = (h ^ c) * 1099511628211u;
  std::vector<std::size_t> cuts;
  if (in.empty()) return cuts;
  for (std::uint64_t n = 1 + h % 8; n > 0; --n) {
    h = h * 6364136223846793005u + 1442695040888963407u;
    cuts.push_back(static_cast<std::size_t>((h >> 33) % (in.size() + 1)));
  }
  std::ranges::sort(cuts);
  return cuts;
}

std::u32string decoded(std::string_view s) {
  std::u32string chars;
  for (std::size_t pos = 0; pos < s.size();)
    chars += recomp::nextCodePoint(s, pos);
  return chars;
}

void checkSplit(std::string_view in, const std::string& whole) {
  recomp::term::CleanStream stream;
  std::string joined;
  std::u32string chars;
  const auto take = [&](const std::string& piece) {
    joined += piece;
    chars += decoded(piece);
  };
  std::size_t from = 0;
  for (std::size_t cut : cutPoints(in)) {
    take(stream.feed(in.substr(from, cut - from)));
    from = cut;
  }
  take(stream.feed(in.substr(from)));
  take(stream.finish());
  // Nothing held can outgrow the bound when the whole input fits in it.
  if (in.size() > recomp::term::cleanHoldLimit) return;
  if (joined != whole || chars != decoded(whole)) {
    recomp::fuzz::printEscaped("input", in);
    recomp::fuzz::printEscaped("Clean", whole);
    recomp::fuzz::printEscaped("stream", joined);
    recomp::fuzz::fail("the stream's pieces differ from Clean of the whole");
  }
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
  checkSplit(in, got);
  return 0;
}
