#include "port/release.h"

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "core/unicode.h"
#include "net/http.h"
#include "net/redirect.h"

namespace recomp::port {
namespace {

std::string textField(const nlohmann::json& release, const char* key) {
  if (!release.is_object()) return {};
  const auto it = release.find(key);
  return it != release.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

bool isDraft(const nlohmann::json& release) {
  if (!release.is_object()) return false;
  const auto it = release.find("draft");
  return it != release.end() && it->is_boolean() && it->get<bool>();
}

// A tag or address that may be drawn in the header and handed to the system as it is.
bool isPlainText(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < text.size(); ++characters) {
    const char32_t c = nextCodePoint(text, pos);
    if (characters == maxReleaseText || isControlCharacter(c) || c == ' ') return false;
  }
  return true;
}

}  // namespace

Release newer(std::string_view list, std::string_view version) {
  const auto releases = nlohmann::json::parse(list, nullptr, /*allow_exceptions=*/false);
  if (!releases.is_array()) return {};
  for (const auto& release : releases) {
    if (isDraft(release)) continue;
    // Only the newest release that is not a draft counts, whatever its version number says.
    std::string tag = textField(release, "tag_name");
    if (tag == version) return {};
    std::string url = textField(release, "html_url");
    if (!isPlainText(tag) || !isPlainText(url)) return {};
    return {std::move(tag), std::move(url)};
  }
  return {};
}

Release latest(std::string_view apiBase, std::string_view repo, std::string_view version,
               std::chrono::milliseconds limit) {
  net::GetOptions options;
  options.timeout = limit;
  // The service refuses requests without a User-Agent, and the HTTP library sends none.
  options.userAgent = "recomp-installer/" + std::string{version};
  const std::string url =
      std::string{apiBase} + "/repos/" + std::string{repo} + "/releases?per_page=5";
  std::string body;
  // The pieces come decoded: a small compressed answer cannot grow past the bound either.
  const auto response = net::get(url, options, [&body](std::string_view piece) -> Status {
    if (piece.size() > maxReleaseAnswer - body.size()) return fail("the answer is too long");
    body += piece;
    return {};
  });
  if (!response || response->status != 200) return {};
  return newer(body, version);
}

bool isHttpsAddress(std::string_view url) {
  if (!net::isHttps(url)) return false;
  // The scheme the downloads hold to, then a place: "//" and something after it.
  const std::string_view rest = url.substr(url.find(':') + 1);
  return rest.starts_with("//") && rest.size() > 2;
}

}  // namespace recomp::port
