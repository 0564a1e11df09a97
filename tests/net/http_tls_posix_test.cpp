// HTTPS against a real loopback TLS server whose certificate a test authority signed: the
// certificate checks and the rule that a download begun on https stays on https.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "net/http.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"
#include "support/tls_server.h"

namespace recomp::net {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class HttpsGet : public ::testing::Test {
 protected:
  HttpsGet() { trusted.caStore = CaStore{dir.write("authority.pem", ca.pem()), ""}; }

  void TearDown() override {
    tls.stop();
    plain.stop();
  }

  Result<Response> getAll(const std::string& url, const GetOptions& options) {
    return get(url, options, [this](std::string_view piece) -> Status {
      body += piece;
      return {};
    });
  }

  test::TempDir dir;
  test::TestCa ca;
  GetOptions trusted;  // hands the test authority to the request
  std::string body;
  test::LoopbackTlsServer tls{ca.issue("IP:127.0.0.1,DNS:localhost")};
  test::LoopbackServer plain;
};

TEST_F(HttpsGet, FollowsRedirectsThatStayOnHttps) {
  test::LoopbackTlsServer other{ca.issue("IP:127.0.0.1")};
  ASSERT_TRUE(tls.valid() && other.valid());
  other.routes().Get("/new", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("sealed", "text/plain");
  });
  other.start();
  tls.routes().Get("/old", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/older", 302);  // a relative address keeps the scheme
  });
  tls.routes().Get("/older", [&other](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(other.base() + "/new", 301);
  });
  tls.start();
  const auto r = getAll(tls.base() + "/old", trusted);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->statusText, "200 OK");
  EXPECT_EQ(body, "sealed");
  EXPECT_THAT(tls.requests(), ElementsAre("/old", "/older"));
  EXPECT_THAT(other.requests(), ElementsAre("/new"));
}

TEST_F(HttpsGet, RefusesARedirectThatLeavesHttpsAndNamesBothAddresses) {
  plain.recordRequests();
  plain.routes().Get("/x.zip", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("replaced code", "application/zip");
  });
  plain.start();
  const std::string port = plain.base().substr(plain.base().rfind(':') + 1);
  const struct {
    std::string location;
    std::string refusedTarget;
  } cases[] = {
      {plain.base() + "/x.zip", plain.base() + "/x.zip"},
      {"HTTP://127.0.0.1:" + port + "/x.zip", plain.base() + "/x.zip"},
      {"ftp://127.0.0.1:1/x.zip", "ftp://127.0.0.1:1/x.zip"},
  };
  tls.routes().Get(R"(/to/(\d+))", [&cases](const httplib::Request& req, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", cases[std::stoi(req.matches[1])].location);
  });
  tls.start();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].location);
    body.clear();
    const std::string from = tls.base() + "/to/" + std::to_string(i);
    const auto r = getAll(from, trusted);
    ASSERT_FALSE(r) << "status " << r->statusText;
    EXPECT_EQ(r.error().message(),
              fmt::format("Get \"{}\": refused the redirect from {} to {}: it leaves https", from,
                          from, cases[i].refusedTarget));
    EXPECT_THAT(body, IsEmpty());
  }
  EXPECT_THAT(plain.requests(), IsEmpty()) << "a request went out in clear text";
}

TEST_F(HttpsGet, RefusesADowngradeFurtherDownTheChain) {
  plain.start();
  tls.routes().Get(
      "/a", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/b", 307); });
  tls.routes().Get("/b", [this](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(plain.base() + "/c", 308);
  });
  tls.start();
  const auto r = getAll(tls.base() + "/a", trusted);
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().message(),
              AllOf(StartsWith("Get \"" + tls.base() + "/a\": "),
                    HasSubstr("from " + tls.base() + "/b to " + plain.base() + "/c")));
}

TEST_F(HttpsGet, PlainHttpStartsMayMoveToHttps) {
  tls.routes().Get("/archive.zip", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("zip bytes", "application/zip");
  });
  tls.start();
  plain.routes().Get("/archive.zip", [this](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(tls.base() + "/archive.zip", 302);
  });
  plain.start();
  const auto r = getAll(plain.base() + "/archive.zip", trusted);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(body, "zip bytes");
}

TEST_F(HttpsGet, RefusesServersTheAuthorityDoesNotVouchFor) {
  test::TestCa stranger;
  const struct {
    const char* what;
    test::KeyPair identity;
    const char* reason;  // in libcurl's words
  } cases[] = {
      {"a certificate for another name", ca.issue("DNS:archive.example,IP:10.0.0.1"),
       "subject name"},
      {"a certificate from another authority", stranger.issue("IP:127.0.0.1"), "issuer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::LoopbackTlsServer server{c.identity};
    ASSERT_TRUE(server.valid());
    server.routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("should not arrive", "text/plain");
    });
    server.start();
    body.clear();
    const auto r = getAll(server.base() + "/x", trusted);
    ASSERT_FALSE(r) << "status " << r->statusText;
    EXPECT_THAT(r.error().message(),
                AllOf(StartsWith("Get \"" + server.base() + "/x\": "), HasSubstr(c.reason)));
    EXPECT_THAT(server.requests(), IsEmpty());
    EXPECT_THAT(body, IsEmpty());
  }
}

TEST_F(HttpsGet, TheSystemsAuthoritiesDoNotKnowTheTestOne) {
  tls.routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("should not arrive", "text/plain");
  });
  tls.start();
  const auto r = getAll(tls.base() + "/x", {});
  ASSERT_FALSE(r);
  EXPECT_THAT(tls.requests(), IsEmpty());
}

}  // namespace
}  // namespace recomp::net
