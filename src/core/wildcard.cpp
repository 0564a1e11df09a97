#include "core/wildcard.h"

#include <algorithm>

#include "core/paths.h"
#include "core/unicode.h"

namespace recomp {

std::optional<WildcardPattern> WildcardPattern::parse(std::string_view pattern,
                                                      std::u32string_view separators) {
  WildcardPattern out;
  out.separators_.assign(separators.begin(), separators.end());
  std::size_t pos = 0;
  const auto atEnd = [&] { return pos >= pattern.size(); };
  while (!atEnd()) {
    const char c = pattern[pos];
    if (c == '*') {
      ++pos;
      if (out.items_.empty() || out.items_.back().kind != Kind::star) {
        out.items_.push_back({.kind = Kind::star});
      }
    } else if (c == '?') {
      ++pos;
      out.items_.push_back({.kind = Kind::any});
    } else if (c == '[') {
      ++pos;
      Item set{.kind = Kind::set, .firstRange = static_cast<std::uint32_t>(out.ranges_.size())};
      if (!atEnd() && pattern[pos] == '^') {
        set.negated = true;
        ++pos;
      }
      // A range endpoint is any character but "-" and "]"; "]" after one range closes the set.
      const auto endpoint = [&]() -> std::optional<char32_t> {
        if (atEnd() || pattern[pos] == '-' || pattern[pos] == ']') return std::nullopt;
        return nextCodePoint(pattern, pos);
      };
      for (;;) {
        if (atEnd()) return std::nullopt;
        if (pattern[pos] == ']' && set.rangeCount > 0) {
          ++pos;
          break;
        }
        const auto lo = endpoint();
        if (!lo) return std::nullopt;
        char32_t hi = *lo;
        if (!atEnd() && pattern[pos] == '-') {
          ++pos;
          const auto end = endpoint();
          if (!end) return std::nullopt;
          hi = *end;
        }
        out.ranges_.push_back({*lo, hi});
        ++set.rangeCount;
      }
      out.items_.push_back(set);
    } else {
      out.items_.push_back({.kind = Kind::literal, .ch = nextCodePoint(pattern, pos)});
    }
  }
  return out;
}

bool WildcardPattern::isSeparator(char32_t c) const {
  return std::find(separators_.begin(), separators_.end(), c) != separators_.end();
}

bool WildcardPattern::matchesOne(const Item& item, char32_t c) const {
  switch (item.kind) {
    case Kind::literal:
      return c == item.ch;
    case Kind::any:
      return !isSeparator(c);
    case Kind::set: {
      if (isSeparator(c)) return false;
      const auto first = ranges_.begin() + item.firstRange;
      const bool inSet = std::any_of(first, first + item.rangeCount,
                                     [c](const Range& r) { return r.lo <= c && c <= r.hi; });
      return inSet != item.negated;
    }
    case Kind::star:
      break;
  }
  return false;
}

bool WildcardPattern::matches(std::string_view name) const {
  // Items after a star are matched at the first place they fit; on a mismatch the last star
  // takes one more character and they are tried again. No earlier star needs to move: with
  // separators out of every wildcard's reach, the first fit of a run of items leaves the most
  // freedom to what follows.
  std::size_t p = 0;  // item
  std::size_t n = 0;  // byte of name
  std::optional<std::size_t> starItem;
  std::size_t starEnd = 0;  // byte where the last star's run ends
  while (p < items_.size() || n < name.size()) {
    if (p < items_.size()) {
      const Item& item = items_[p];
      if (item.kind == Kind::star) {
        starItem = ++p;
        starEnd = n;
        continue;
      }
      if (n < name.size()) {
        std::size_t next = n;
        if (matchesOne(item, nextCodePoint(name, next))) {
          ++p;
          n = next;
          continue;
        }
      }
    }
    if (!starItem || starEnd >= name.size()) return false;
    std::size_t next = starEnd;
    if (isSeparator(nextCodePoint(name, next))) return false;
    starEnd = n = next;
    p = *starItem;
  }
  return true;
}

bool wildcardMatch(std::string_view pattern, std::string_view name,
                   std::u32string_view separators) {
  const auto compiled = WildcardPattern::parse(pattern, separators);
  return compiled && compiled->matches(name);
}

std::optional<WildcardPattern> WildcardPattern::parse(std::string_view pattern) {
  return parse(pattern,
               nativePathStyle() == PathStyle::windows ? U"/\\" : std::u32string_view{U"/"});
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  const auto compiled = WildcardPattern::parse(pattern);
  return compiled && compiled->matches(name);
}

bool hasWildcard(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

}  // namespace recomp
