/*
 * Takes the caller's store when given, otherwise lets chooseCaStore search the running system.
 */
#include "net/ca_setup.h"

namespace recomp::net {

Status useCaStore(CURL* curl, const std::optional<CaStore>& chosen, bool secure) {
  return useFoundCaStore(curl, chosen ? chosen : chooseCaStore(systemCaHints(curl), pathKind),
                         secure);
}

}  // namespace recomp::net
