// What a redirect points at, for the rule that a download begun on https stays on https.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace recomp::net {

struct RedirectTarget {
  std::string address;  // the absolute address; the Location as sent when it does not parse
  std::string scheme;   // lower case; empty when the Location does not parse
};

// `location` resolved against `base` the way libcurl follows it.
RedirectTarget resolveRedirect(std::string_view base, std::string_view location);

// The value of a "Location:" header line (any letter case), without surrounding blanks and
// line end; nothing for another header.
std::optional<std::string_view> locationOf(std::string_view headerLine);

// Whether `url` begins with the https scheme (any letter case).
bool isHttps(std::string_view url);

}  // namespace recomp::net
