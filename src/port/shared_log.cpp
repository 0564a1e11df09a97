#include "port/shared_log.h"

#include <optional>

#include "core/unicode.h"

namespace recomp::port {
namespace {

bool isSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::windows && c == '\\');
}

// Every byte of a non-ASCII character counts, so looking at one neighbouring byte is enough: "ann"
// is not whole in "annä".
bool isNameChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
         c == '.' || c == '_' || c == '-';
}

// Both sides of a comparison pass through here, so it only matters that equal characters fold to
// the same value.
char32_t folded(char32_t cp, PathStyle style) {
  if (style == PathStyle::posix) return cp;
  return cp == U'/' ? U'\\' : toUpper(cp);
}

// The length in bytes of `text` from `at` on that matches all of `needle` under the style's
// rules, if it does.
std::optional<std::size_t> matchAt(std::string_view text, std::size_t at, std::string_view needle,
                                   PathStyle style) {
  // Each side has its own offset, because characters that fold alike may differ in byte length.
  // The result counts bytes of `text`, which is what the caller must skip.
  std::size_t t = at, n = 0;
  while (n < needle.size()) {
    if (t >= text.size()) return std::nullopt;
    if (folded(nextCodePoint(text, t), style) != folded(nextCodePoint(needle, n), style))
      return std::nullopt;
  }
  return t - at;
}

// `path` without the separators that trail it.
std::string_view trimmed(std::string_view path, PathStyle style) {
  while (!path.empty() && isSeparator(path.back(), style))
    path.remove_suffix(1);
  return path;
}

// Whether `home` is a root ("/", "C:", "\\\\"), which is part of every path.
bool isRoot(std::string_view home, PathStyle style) {
  if (home.empty()) return true;
  if (style == PathStyle::windows && home.size() == 2 && home[1] == ':') return true;
  for (const char c : home) {
    if (!isSeparator(c, style)) return false;
  }
  return true;
}

// The start of the last `lines` lines of `log`.
std::size_t tailStart(std::string_view log, std::size_t lines) {
  if (lines == 0) return log.size();
  std::size_t end = log.size();
  if (end > 0 && log[end - 1] == '\n') --end;  // the last line's own line feed
  // For "a\nb\nc\n" and 2 lines, the scan passes the feed after b, stops at the one after a and
  // returns 2, the offset of "b".
  for (std::size_t found = 0; end > 0; --end) {
    if (log[end - 1] == '\n' && ++found == lines) return end;
  }
  return 0;
}

void appendClean(std::string& out, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = nextCodePoint(text, pos);
    // Decoding and encoding again replaces malformed bytes, so the text must not be appended raw.
    if (cp != 0) appendUtf8(out, cp);
  }
}

}  // namespace

std::string sharedLog(std::string_view log, const LogOwner& owner, PathStyle style,
                      std::size_t lines) {
  const std::string_view text = log.substr(tailStart(log, lines));
  // Without its trailing separators, "/home/ann/" also matches a path that ends at "ann", and a
  // bare drive is left as "C:", which isRoot recognises.
  std::string_view home = trimmed(owner.home, style);
  if (isRoot(home, style)) home = {};

  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this is in `out`
  const auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
    appendClean(out, text.substr(copied, at - copied));
    out += with;
    copied = at + length;
  };
  for (std::size_t i = 0; i < text.size();) {
    // Read from the original text, not from `out`, so an earlier replacement does not change it.
    // The start of the text counts as following a space.
    const char before = i > 0 ? text[i - 1] : ' ';
    const auto endsWhole = [&](std::size_t length) {
      return i + length == text.size() || !isNameChar(text[i + length]);
    };
    // In "/mnt/home/ann" the home "/home/ann" follows a "t" and is no whole path, so only the name
    // check below can apply there.
    if (!home.empty() && !isNameChar(before) && !isSeparator(before, style)) {
      if (const auto length = matchAt(text, i, home, style); length && endsWhole(*length)) {
        replace(i, *length, "~");
        i += *length;
        continue;
      }
    }
    // A name counts only as a path element; the same word in running text stays.
    if (isSeparator(before, style)) {
      bool done = false;
      for (const std::string& name : owner.names) {
        if (name.empty()) continue;
        if (const auto length = matchAt(text, i, name, style); length && endsWhole(*length)) {
          replace(i, *length, userStandIn);
          i += *length;
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    // Stepping by bytes is enough: within a multi-byte character `before` is a name character and
    // no separator, so neither check can match there.
    ++i;
  }
  appendClean(out, text.substr(copied));
  return out;
}

}  // namespace recomp::port
