// Wildcard expansion of a whole path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace recomp::sys {

// The existing paths that `pattern` names. Each path element is matched with wildcardMatch
// against the names in its folder, letter case included; elements without wildcards are used
// as written. Matches come folder by folder with names in byte order. A malformed pattern
// gives nothing.
std::vector<std::string> expandWildcard(std::string_view pattern);

// The same for `pattern` relative to `folder`, whose own path is taken as written: a "*", "?" or
// "[" in it is a plain character.
std::vector<std::string> expandWildcard(std::string_view folder, std::string_view pattern);

}  // namespace recomp::sys
