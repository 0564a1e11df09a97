// Wildcard patterns for names: "*" any run of characters (also none), "?" one character,
// "[...]" one character of a set of characters and ranges such as a-z ("[^...]" negated).
// Characters are code points of UTF-8 text (an invalid byte counts as one U+FFFD). There is no
// escape character. A separator ('/', and '\\' on Windows) is matched only by itself written
// in the pattern, never by "*", "?" or a set. A malformed pattern matches nothing: an unclosed
// "[", an empty set "[]" or "[^]", and a "-" or "]" where a range endpoint belongs ("[-a]",
// "[a-]", "[a-b-c]").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recomp {

class WildcardPattern {
 public:
  // The pattern checked as a whole; nothing when it is malformed. `separators` are the code
  // points that no wildcard matches.
  static std::optional<WildcardPattern> parse(std::string_view pattern,
                                              std::u32string_view separators);
  // The same with the system's separators.
  static std::optional<WildcardPattern> parse(std::string_view pattern);

  // Whether the whole of `name` matches.
  bool matches(std::string_view name) const;

 private:
  enum class Kind : std::uint8_t { literal, any, star, set };
  struct Item {
    Kind kind;
    bool negated = false;
    char32_t ch = 0;               // literal
    std::uint32_t firstRange = 0;  // set: ranges_[firstRange, firstRange + rangeCount)
    std::uint32_t rangeCount = 0;
  };
  struct Range {
    char32_t lo, hi;
  };

  bool isSeparator(char32_t c) const;
  bool matchesOne(const Item& item, char32_t c) const;

  std::vector<Item> items_;
  std::vector<Range> ranges_;
  std::vector<char32_t> separators_;
};

// Whether the whole of `name` matches `pattern`, with the system's separators.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// The same with the given separators, so both systems' rules can be used anywhere.
bool wildcardMatch(std::string_view pattern, std::string_view name, std::u32string_view separators);

// Whether `text` holds any of the characters that make a pattern: "*", "?", "[".
bool hasWildcard(std::string_view text);

}  // namespace recomp
