/*
 * Works out where a redirect leads, so that a caller can judge the target's scheme. A header line
 * goes through locationOf, and its value with the current address through resolveRedirect, which
 * lets libcurl's own URL parser do the joining. Nothing here refuses a redirect.
 */
#include "net/redirect.h"

#include <curl/curl.h>

#include <memory>

#include "core/text.h"

namespace recomp::net {
namespace {

using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// `lowerPrefix` has to be in lower case already, since only `text` is folded, and only its ASCII
// letters.
bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != lowerPrefix[i]) return false;
  }
  return true;
}

// A part of `url`, or nothing when it has none.
std::string part(const Url& url, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(url.get(), which, &text, 0) != CURLUE_OK || text == nullptr) return {};
  // Copied because the text belongs to libcurl and goes back through curl_free.
  std::string value{text};
  curl_free(text);
  return value;
}

}  // namespace

RedirectTarget resolveRedirect(std::string_view base, std::string_view location) {
  // Until both addresses parse, the answer is the Location as sent with an empty scheme.
  RedirectTarget target{std::string{location}, {}};
  Url url{curl_url(), &curl_url_cleanup};
  if (!url) return target;
  // libcurl needs a terminating NUL, which a view does not promise.
  const std::string baseText{base};
  // Any scheme is parsed, so that a refusal can name it.
  if (curl_url_set(url.get(), CURLUPART_URL, baseText.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
          CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, target.address.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
          CURLUE_OK) {
    return target;
  }
  target.address = part(url, CURLUPART_URL);
  target.scheme = part(url, CURLUPART_SCHEME);
  return target;
}

std::optional<std::string_view> locationOf(std::string_view headerLine) {
  constexpr std::string_view name = "location:";
  if (!startsWithNoCase(headerLine, name)) return std::nullopt;
  return trimSpace(headerLine.substr(name.size()));
}

bool isHttps(std::string_view url) {
  return startsWithNoCase(url, "https:");
}

}  // namespace recomp::net
