// Byte-level facts of UTF-8, for code in any layer that walks text by code points.
#pragma once

#include <cstddef>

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

}  // namespace recomp
