// UTF-8 decoding and encoding, and Unicode lower-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace recomp {

inline constexpr char32_t replacementChar = 0xFFFD;

// The code point that starts at byte `pos` of `utf8` (pos < size); `pos` moves past it. An
// invalid, overlong, surrogate or truncated sequence gives U+FFFD and moves `pos` by one byte,
// so every invalid byte counts as one code point.
char32_t nextCodePoint(std::string_view utf8, std::size_t& pos);

// Appends `cp` as UTF-8; a surrogate or a value above U+10FFFF is written as U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

// The simple lower-case mapping of one code point (itself when it has none).
char32_t toLower(char32_t cp);

// The simple upper-case mapping of one code point (itself when it has none).
char32_t toUpper(char32_t cp);

// Full Unicode lower-casing, code point by code point (simple case mapping, so the length in
// code points never changes); an invalid byte becomes U+FFFD.
std::string toLower(std::string_view utf8);

}  // namespace recomp
