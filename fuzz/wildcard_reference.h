// A slow, plain wildcard matcher to hold the real one against: the pattern is read into a
// list of items, then every way of splitting the name among them is tried, with a table of
// the (item, character) pairs already found not to match so that stars stay affordable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"

namespace recomp::fuzz {

struct RefItem {
  enum Kind { literal, any, star, set };
  explicit RefItem(Kind k, char32_t c = 0) : kind(k), ch(c) {}
  Kind kind;
  char32_t ch = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

// Invalid UTF-8 bytes count as one U+FFFD each, as the matcher's own decoder reads them.
inline std::u32string codePoints(std::string_view s) {
  std::u32string out;
  for (std::size_t pos = 0; pos < s.size();)
    out.push_back(nextCodePoint(s, pos));
  return out;
}

// The items of `pattern`, or nothing when it is malformed: a set that is not closed, has no
// member, or has "-" or "]" where a range endpoint belongs.
inline std::optional<std::vector<RefItem>> parseReference(std::string_view pattern) {
  const std::u32string p = codePoints(pattern);
  std::vector<RefItem> items;
  std::size_t i = 0;
  const auto endpoint = [&]() -> std::optional<char32_t> {
    if (i >= p.size() || p[i] == U'-' || p[i] == U']') return std::nullopt;
    return p[i++];
  };
  while (i < p.size()) {
    const char32_t c = p[i++];
    if (c == U'*') {
      items.emplace_back(RefItem::star);
    } else if (c == U'?') {
      items.emplace_back(RefItem::any);
    } else if (c == U'[') {
      RefItem set{RefItem::set};
      if (i < p.size() && p[i] == U'^') {
        set.negated = true;
        ++i;
      }
      for (;;) {
        if (i >= p.size()) return std::nullopt;
        if (p[i] == U']' && !set.ranges.empty()) {
          ++i;
          break;
        }
        const auto lo = endpoint();
        if (!lo) return std::nullopt;
        auto hi = lo;
        if (i < p.size() && p[i] == U'-') {
          ++i;
          hi = endpoint();
          if (!hi) return std::nullopt;
        }
        set.ranges.emplace_back(*lo, *hi);
      }
      items.push_back(std::move(set));
    } else {
      items.emplace_back(RefItem::literal, c);
    }
  }
  return items;
}

class ReferenceMatcher {
 public:
  ReferenceMatcher(std::vector<RefItem> items, std::u32string separators)
      : items_(std::move(items)), separators_(std::move(separators)) {}

  bool matches(std::string_view name) {
    name_ = codePoints(name);
    failed_.assign((items_.size() + 1) * (name_.size() + 1), false);
    return match(0, 0);
  }

 private:
  bool separator(char32_t c) const { return separators_.find(c) != std::u32string::npos; }

  bool one(const RefItem& item, char32_t c) const {
    switch (item.kind) {
      case RefItem::literal:
        return item.ch == c;
      case RefItem::any:
        return !separator(c);
      case RefItem::set: {
        if (separator(c)) return false;
        const bool in = std::any_of(item.ranges.begin(), item.ranges.end(),
                                    [c](const auto& r) { return r.first <= c && c <= r.second; });
        return in != item.negated;
      }
      case RefItem::star:
        break;
    }
    return false;
  }

  // Whether items from `i` on match the name from `n` on.
  bool match(std::size_t i, std::size_t n) {
    const std::size_t cell = i * (name_.size() + 1) + n;
    if (failed_[cell]) return false;
    bool ok = false;
    if (i == items_.size()) {
      ok = n == name_.size();
    } else if (items_[i].kind == RefItem::star) {
      // The star takes nothing, or one more character that is not a separator.
      ok = match(i + 1, n) || (n < name_.size() && !separator(name_[n]) && match(i, n + 1));
    } else {
      ok = n < name_.size() && one(items_[i], name_[n]) && match(i + 1, n + 1);
    }
    failed_[cell] = !ok;
    return ok;
  }

  std::vector<RefItem> items_;
  std::u32string separators_;
  std::u32string name_;
  std::vector<bool> failed_;
};

// Whether all of `name` matches `pattern`; false for a malformed pattern.
inline bool referenceMatch(std::string_view pattern, std::string_view name,
                           std::u32string_view separators) {
  auto items = parseReference(pattern);
  if (!items) return false;
  return ReferenceMatcher{std::move(*items), std::u32string{separators}}.matches(name);
}

}  // namespace recomp::fuzz
