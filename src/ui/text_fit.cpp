#include "ui/text_fit.h"

#include <cstdint>
#include <tuple>

namespace recomp::ui {
namespace {

// The length of the valid UTF-8 sequence at the start of `s` and its code point, or (1, -1)
// for a byte that starts none.
std::pair<std::size_t, char32_t> decode(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = b(0);
  if (lead < 0x80) return {1, lead};
  std::size_t n = 0;
  char32_t cp = 0, min = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2, cp = lead & 0x1f, min = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3, cp = lead & 0x0f, min = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return {1, char32_t(-1)};
  }
  if (s.size() < n) return {1, char32_t(-1)};
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xc0) != 0x80) return {1, char32_t(-1)};
    cp = cp << 6 | (b(i) & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return {1, char32_t(-1)};
  return {n, cp};
}

// Unicode's White_Space property.
bool isSpace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xa0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202f:
    case 0x205f:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200a;
  }
}

}  // namespace

std::vector<std::size_t> codePointStarts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); i += decode(s.substr(i)).first)
    starts.push_back(i);
  starts.push_back(s.size());
  return starts;
}

std::vector<std::string> wrap(std::string_view s, double w, MeasureRef width) {
  std::vector<std::string> lines;
  for (;;) {
    const auto nl = s.find('\n');
    const std::string_view paragraph = s.substr(0, nl);
    std::string line;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      // Skip white space, then take everything up to the next white space as a word.
      auto [n, cp] = decode(paragraph.substr(i));
      if (isSpace(cp)) {
        i += n;
        continue;
      }
      const std::size_t start = i;
      while (i < paragraph.size()) {
        std::tie(n, cp) = decode(paragraph.substr(i));
        if (isSpace(cp)) break;
        i += n;
      }
      const std::string_view word = paragraph.substr(start, i - start);
      if (line.empty()) {
        line = word;
        continue;
      }
      std::string joined = line + " ";
      joined += word;
      if (width(joined) > w) {
        lines.push_back(std::move(line));
        line = word;
      } else {
        line = std::move(joined);
      }
    }
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) return lines;
    s.remove_prefix(nl + 1);
  }
}

std::string fit(std::string_view s, double w, MeasureRef width) {
  const std::vector<std::size_t> starts = codePointStarts(s);
  const std::size_t count = starts.size() - 1;
  std::string text{s};
  for (std::size_t n = count / 2; n > 4 && width(text) > w; --n) {
    const std::size_t h = n / 2;
    text.assign(s.substr(0, starts[h]));
    text += " \u2026 ";
    text += s.substr(starts[count - h]);
  }
  return text;
}

}  // namespace recomp::ui
