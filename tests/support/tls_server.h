// A real https server on the loopback interface, on a free port, for the length of a test. Its
// certificate comes from the test (see test_ca.h); it records every request.
#pragma once

#include "support/http_server.h"
#include "support/test_ca.h"

namespace recomp::test {

class LoopbackTlsServer : public BasicLoopbackServer<httplib::SSLServer> {
 public:
  // The server keeps its own references to the certificate and key.
  explicit LoopbackTlsServer(const KeyPair& identity)
      : BasicLoopbackServer(identity.cert.get(), identity.key.get()) {
    recordRequests();
  }

  // Whether the certificate and key were taken.
  bool valid() { return server().is_valid(); }
};

}  // namespace recomp::test
