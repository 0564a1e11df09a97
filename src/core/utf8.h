// Byte-level facts of UTF-8, for code in any layer that walks text by code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace recomp {

// A byte that continues a multi-byte sequence (10xxxxxx).
constexpr bool isUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// How many bytes the sequence that `lead` starts takes: 1 for ASCII, 2 to 4 for a lead byte
// that can start a valid sequence, 0 for a byte that starts none.
constexpr std::size_t utf8SequenceLength(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// The length of the valid UTF-8 sequence at the start of `s` (not empty) and its code point,
// or (1, -1) for a byte that starts none.
constexpr std::pair<std::size_t, char32_t> decodeUtf8(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::size_t n = utf8SequenceLength(s[0]);
  if (n == 1) return {1, b(0)};
  if (n == 0 || s.size() < n) return {1, char32_t(-1)};
  constexpr std::uint8_t leadBits[] = {0, 0, 0x1f, 0x0f, 0x07};
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t cp = b(0) & leadBits[n];
  for (std::size_t i = 1; i < n; ++i) {
    if (!isUtf8Continuation(s[i])) return {1, char32_t(-1)};
    cp = cp << 6 | (b(i) & 0x3f);
  }
  if (cp < smallest[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return {1, char32_t(-1)};
  return {n, cp};
}

}  // namespace recomp
