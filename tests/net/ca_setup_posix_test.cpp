// The system's choice of certificate authorities, used for a real https download from a loopback
// server whose certificate a test authority signed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "net/ca_store.h"
#include "net/http.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"
#include "support/tls_server.h"

namespace recomp::net {
namespace {

// Fetches one page over https from a loopback server and checks whether the chosen certificate
// authorities vouch for it. The server's certificate is issued by the fixture's own authority, so
// a download succeeds just when the store in use holds that authority's certificate. Each test
// puts a store in place first, through the options or the environment, and then calls download,
// which starts the server and gathers the page in body.
class SystemCaStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.valid());
    server.routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("verified", "text/plain");
    });
  }

  Result<Response> download(const GetOptions& options = {}) {
    server.start();
    return get(server.base() + "/x", options, [this](std::string_view piece) -> Status {
      body += piece;
      return {};
    });
  }

  test::TempDir dir;
  test::TestCa ca;
  std::string body;
  // Declared after ca, because members are initialised in order and this one needs the authority
  // to issue its certificate for 127.0.0.1.
  test::LoopbackTlsServer server{ca.issue("IP:127.0.0.1")};
};

TEST_F(SystemCaStore, BundleAtAUsualPlaceUnderARoot) {
  // Fedora's place, with nothing at Debian's.
  const std::string bundle = dir.write("root/etc/pki/tls/certs/ca-bundle.crt", ca.pem());
  // The usual places are looked up below the root, and the path that comes back includes it.
  const auto chosen = chooseCaStore({.root = dir.path("root")}, pathKind);
  EXPECT_EQ(chosen, (CaStore{bundle, ""}));
  GetOptions options;
  options.caStore = chosen;
  const auto r = download(options);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(body, "verified");
}

TEST_F(SystemCaStore, SslCertFileNamesTheBundle) {
  const test::EnvOverride file{"SSL_CERT_FILE", dir.write("corp.pem", ca.pem())};
  const test::EnvOverride folder{"SSL_CERT_DIR", std::nullopt};
  const auto r = download();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(body, "verified");
}

TEST_F(SystemCaStore, SslCertDirNamesAFolderOfHashedNames) {
  dir.write("hashed/" + ca.hashedName(), ca.pem());
  const test::EnvOverride file{"SSL_CERT_FILE", std::nullopt};
  const test::EnvOverride folder{"SSL_CERT_DIR", dir.path("hashed")};
  const auto r = download();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(body, "verified");
}

TEST_F(SystemCaStore, SslCertFileNamingAnotherAuthorityDoesNotVouch) {
  test::TestCa stranger;
  const test::EnvOverride file{"SSL_CERT_FILE", dir.write("other.pem", stranger.pem())};
  const test::EnvOverride folder{"SSL_CERT_DIR", std::nullopt};
  const auto r = download();
  ASSERT_FALSE(r);
  EXPECT_THAT(body, ::testing::IsEmpty());
  // The handshake fails before a request is sent, so the route is not reached.
  EXPECT_THAT(server.requests(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace recomp::net
