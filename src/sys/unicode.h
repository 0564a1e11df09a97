// UTF-8 helpers.
#pragma once

#include <string>
#include <string_view>

namespace recomp::sys {

// Full Unicode lower-casing, code point by code point (simple case mapping); an invalid byte
// becomes U+FFFD.
std::string toLower(std::string_view utf8);

}  // namespace recomp::sys
