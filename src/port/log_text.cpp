/*
 * Walks the text one code point at a time, copying what is harmless and escaping the rest; the
 * line form runs the same walk and adds the line feed.
 */
#include "port/log_text.h"

#include <fmt/format.h>

#include "core/text.h"
#include "core/unicode.h"

namespace recomp::port {

std::string logText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t c = nextCodePoint(text, pos);
    // A genuine U+FFFD in the text takes three bytes and is copied, so the length tells it from a
    // malformed byte.
    if (c == replacementChar && pos - at == 1) {
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", static_cast<unsigned char>(text[at]));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (isControlCharacter(c) && c < 0x80) {
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", static_cast<unsigned>(c));
    } else if (isControlCharacter(c)) {
      fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
    } else {
      out.append(text, at, pos - at);
    }
  }
  return out;
}

std::string logLine(std::string_view text) {
  // Only one goes: "a\n\n" keeps an escaped \n before the real line feed.
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::string line = logText(text);
  line += '\n';
  return line;
}

}  // namespace recomp::port
