#include "net/proxy.h"

namespace recomp::net {

// Elsewhere than on Windows the environment is the system's setting, which libcurl reads.
void useSystemProxy(CURL* /*curl*/, std::string_view /*url*/) {}

}  // namespace recomp::net
