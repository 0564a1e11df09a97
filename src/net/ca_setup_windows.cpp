#include "net/ca_setup.h"

namespace recomp::net {

// libcurl with Schannel checks servers against the system's own certificate store.
Status useCaStore(CURL* curl, const std::optional<CaStore>& chosen, bool /*secure*/) {
  if (chosen) return applyCaStore(curl, *chosen);
  return {};
}

}  // namespace recomp::net
