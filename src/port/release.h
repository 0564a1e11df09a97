// The newer-release check: one request for the repository's latest releases, and the choice
// of the one to offer.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace recomp::port {

// A release to offer: its tag and the address of its web page; both empty for none.
struct Release {
  std::string tag;
  std::string url;
  friend bool operator==(const Release&, const Release&) = default;
};

// The limit on the whole exchange: connecting, redirects and the body.
inline constexpr std::chrono::milliseconds releaseLimit{5000};

// The most of the service's answer that is read, counted after decoding; a longer one gives
// none. Five releases whose notes have the greatest length the service allows fit.
inline constexpr std::size_t maxReleaseAnswer = std::size_t{4} << 20;

// The longest tag or address, in characters, that the header's button shows and opens.
inline constexpr std::size_t maxReleaseText = 200;

// The first release of `list` (the service's answer: a JSON list of releases) that is not a
// draft, when its tag differs from `version` byte for byte; otherwise none. A body that is not
// a JSON list gives none; a field of another type counts as empty (a draft flag as false). A
// tag or address of more than `maxReleaseText` characters, or holding white space or a control
// character, gives none: it would be drawn in the header and handed to the system.
Release newer(std::string_view list, std::string_view version);

// Asks `apiBase` + "/repos/" + repo + "/releases?per_page=5" and chooses with `newer`. Any
// failure (no answer within `limit`, a status other than 200, a broken body, one longer than
// `maxReleaseAnswer`) gives none.
Release latest(std::string_view apiBase, std::string_view repo, std::string_view version,
               std::chrono::milliseconds limit = releaseLimit);

// Whether `url` is an https address, the only kind the release button hands to the system.
bool isHttpsAddress(std::string_view url);

}  // namespace recomp::port
