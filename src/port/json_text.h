// JSON string literals written the way the state file needs them.
#pragma once

#include <string>
#include <string_view>

namespace recomp::port {

// Appends `text` as a quoted JSON string. Besides what JSON requires, "<", ">" and "&" and the
// line separators U+2028/U+2029 are escaped, and invalid UTF-8 becomes U+FFFD, so the file is
// safe to embed in HTML and is always valid UTF-8.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace recomp::port
