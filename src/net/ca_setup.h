// Handing the certificate authorities to a libcurl transfer.
#pragma once

#include <curl/curl.h>

#include <optional>

#include "core/error.h"
#include "net/ca_store.h"

namespace recomp::net {

// The hints of this process: its environment and the library's default (asked of `curl`).
CaHints systemCaHints(CURL* curl);

// Points the transfer at `store` alone, in place of the library's default.
Status applyCaStore(CURL* curl, const CaStore& store);

// Points the transfer at `found`. Without one, an https request fails with an error that names
// the places looked at, and a plain http one keeps the library's default.
Status useFoundCaStore(CURL* curl, const std::optional<CaStore>& found, bool secure);

// Points the transfer at `chosen`, or when not given at the system's store (on Windows the
// system's own certificate store, which libcurl uses already).
Status useCaStore(CURL* curl, const std::optional<CaStore>& chosen, bool secure);

}  // namespace recomp::net
