/*
 * Gathers the places where certificate authorities may be found and sets the chosen one on a curl
 * handle. systemCaHints supplies the input for chooseCaStore, useFoundCaStore takes the outcome,
 * and applyCaStore writes it to the handle.
 */
#include "net/ca_setup.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdlib>
#include <string>

namespace recomp::net {
namespace {

std::string envValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Both a failed query and a missing path become an empty string, which chooseCaStore reads as no
// default. The text is copied out of libcurl's pointer.
std::string defaultOf(CURL* curl, CURLINFO what) {
  char* path = nullptr;
  if (curl_easy_getinfo(curl, what, &path) != CURLE_OK || path == nullptr) return {};
  return path;
}

}  // namespace

CaHints systemCaHints(CURL* curl) {
  return {.certFile = envValue("SSL_CERT_FILE"),
          .certDir = envValue("SSL_CERT_DIR"),
          .builtIn = {defaultOf(curl, CURLINFO_CAINFO), defaultOf(curl, CURLINFO_CAPATH)},
          .root = {}};
}

Status applyCaStore(CURL* curl, const CaStore& store) {
  // Null clears the option, so a store that has only a folder does not leave the default bundle in
  // force beside it.
  const char* file = store.file.empty() ? nullptr : store.file.c_str();
  if (const CURLcode rc = curl_easy_setopt(curl, CURLOPT_CAINFO, file); rc != CURLE_OK) {
    return fail(fmt::format("certificate authorities {}: {}", store.file, curl_easy_strerror(rc)));
  }
  // Clearing the default folder too; a library without folder support has none to clear.
  const char* dir = store.dir.empty() ? nullptr : store.dir.c_str();
  if (const CURLcode rc = curl_easy_setopt(curl, CURLOPT_CAPATH, dir);
      rc != CURLE_OK && !(rc == CURLE_NOT_BUILT_IN && dir == nullptr)) {
    return fail(fmt::format("certificate authorities {}: {}", store.dir, curl_easy_strerror(rc)));
  }
  return {};
}

Status useFoundCaStore(CURL* curl, const std::optional<CaStore>& found, bool secure) {
  // Applied to plain http requests too, since a redirect may take them to https.
  if (found) return applyCaStore(curl, *found);
  if (!secure) return {};  // a loopback server; a later https redirect meets the library's default
  return fail(fmt::format(
      "no certificate authorities to check the server with: none of {}, {} exists, and neither "
      "SSL_CERT_FILE nor SSL_CERT_DIR names one",
      fmt::join(usualCaFiles(), ", "), fmt::join(usualCaFolders(), ", ")));
}

}  // namespace recomp::net
