// Wildcard patterns: "*" any run of characters, "?" one character, "[...]" one character of a
// set or range ("[^...]" negated). There is no escape character. The separator is never
// matched by a wildcard. A malformed pattern matches nothing.
#pragma once

#include <string>
#include <string_view>

namespace recomp::sys {

// Whether the whole of `name` matches `pattern` (both UTF-8, compared code point by code point).
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Whether `text` holds any of the characters that make a pattern: "*", "?", "[".
bool hasWildcard(std::string_view text);

}  // namespace recomp::sys
