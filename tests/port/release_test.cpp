/*
 * Tests how a release is picked from a JSON list, which addresses count as https pages, and how
 * the list is fetched. The newer cases pass a body in directly, while the latest cases go over
 * HTTP to a loopback server owned by the fixture. Those tests add their route and start the server
 * before they ask, and a hook ahead of the routes records the requests for seen(). The failures
 * tried here are expected to come back as an empty Release.
 */
#include "port/release.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/gate.h"
#include "support/http_server.h"

namespace recomp::port {
namespace {

// The first entry that is no draft decides alone. With v0.2.0 as the current version, a list of
// v0.2.0 and then v9 gives an empty Release, because the search does not go on past the equal tag.
// Tags are compared as text, so v0.1.9 and V0.2.0 both count as different.
TEST(Newer, ChoosesTheFirstReleaseThatIsNotADraft) {
  struct Case {
    std::string name;
    std::string body;
    Release want;
  } const cases[] = {
      {"a draft is skipped, then the same tag",
       R"([{"tag_name":"v0.3.0","html_url":"https://h/3","draft":true},
           {"tag_name":"v0.2.0","html_url":"https://h/2","draft":false}])",
       {}},
      {"a pre-release counts",
       R"([{"tag_name":"v0.3.0-beta","html_url":"https://h/b","draft":false,"prerelease":true}])",
       {"v0.3.0-beta", "https://h/b"}},
      {"a lower version is offered too",
       R"([{"tag_name":"v0.1.9","html_url":"https://h/1"}])",
       {"v0.1.9", "https://h/1"}},
      {"the comparison is exact",
       R"([{"tag_name":"V0.2.0","html_url":"https://h/V"}])",
       {"V0.2.0", "https://h/V"}},
      {"only the first counts",
       R"([{"tag_name":"v0.2.0","html_url":"https://h/2"},{"tag_name":"v9","html_url":"https://h/9"}])",
       {}},
      {"five drafts",
       R"([{"tag_name":"a","draft":true},{"tag_name":"b","draft":true},{"tag_name":"c","draft":true},
           {"tag_name":"d","draft":true},{"tag_name":"e","draft":true}])",
       {}},
      {"an empty list", "[]", {}},
      {"an object", R"({"tag_name":"v0.3.0","html_url":"https://h/3"})", {}},
      {"not JSON", R"([{"tag_name":"v0.3.0")", {}},
      {"an empty body", "", {}},
      {"an empty tag", R"([{"tag_name":"","html_url":"https://h/e"}])", {"", "https://h/e"}},
      {"fields of other types count as empty",
       R"([{"tag_name":"v1","draft":"yes","html_url":5}])",
       {"v1", ""}},
      {"a draft flag of another type is no draft", R"([{"tag_name":7,"draft":1}])", {}},
      {"an element that is no object is a release without fields", R"([3, {"tag_name":"v1"}])", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(newer(c.body, "v0.2.0"), c.want) << c.name;
  }
}

TEST(IsHttpsAddress, OnlyWebPagesOverHttps) {
  EXPECT_TRUE(isHttpsAddress("https://example.test/r/1"));
  EXPECT_TRUE(isHttpsAddress("HTTPS://example.test/"));
  EXPECT_FALSE(isHttpsAddress("http://example.test/"));
  EXPECT_FALSE(isHttpsAddress("https://"));
  EXPECT_FALSE(isHttpsAddress("file:///etc/passwd"));
  EXPECT_FALSE(isHttpsAddress("C:\\Windows\\notepad.exe"));
  EXPECT_FALSE(isHttpsAddress(""));
}

class Latest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook runs before a route is looked up, so requests that end in 404 are recorded too.
    // Unhandled passes the request on to the routes.
    server.routes().set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response&) {
          // Handlers run on the server's threads, while seen() reads the list from the test's
          // thread.
          std::lock_guard lock{mu};
          requests.push_back(req.target + " " + req.get_header_value("User-Agent"));
          return httplib::Server::HandlerResponse::Unhandled;
        });
  }
  void TearDown() override {
    // The gate opens first, so that a handler waiting in hold() can return when the server stops.
    gate.open();
    server.stop();
  }

  void serve(int status, const std::string& body) {
    // The handler runs after serve() has returned, so it holds its own copies of status and body.
    server.routes().Get("/repos/owner/port/releases",
                        [status, body](const httplib::Request&, httplib::Response& res) {
                          res.status = status;
                          res.set_content(body, "application/json");
                        });
    server.start();
  }

  std::vector<std::string> seen() {
    std::lock_guard lock{mu};
    return requests;
  }

  test::Gate gate;
  std::mutex mu;
  std::vector<std::string> requests;
  test::LoopbackServer server;  // last: stopped before what its handlers use goes away
};

TEST_F(Latest, AsksForFiveReleasesNamingItself) {
  serve(200, R"([{"tag_name":"v0.3.0","html_url":"https://h/3","draft":false}])");
  // The parentheses around Release keep the comma in its braces from splitting the macro's
  // arguments.
  EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0"), (Release{"v0.3.0", "https://h/3"}));
  EXPECT_EQ(seen(), std::vector<std::string>{
                        "/repos/owner/port/releases?per_page=5 recomp-installer/v0.2.0"});
}

TEST_F(Latest, OtherStatusesGiveNothing) {
  serve(403, R"([{"tag_name":"v0.3.0","html_url":"https://h/3"}])");
  EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0"), Release{});
  EXPECT_EQ(latest(server.base(), "owner/other", "v0.2.0"), Release{});  // 404
  // Both requests reached the server, so the empty results come from the statuses and not from a
  // failed connection.
  EXPECT_EQ(seen().size(), 2u);
}

TEST_F(Latest, AnObjectGivesNothing) {
  serve(200, R"({"message":"Moved"})");
  EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0"), Release{});
}

TEST_F(Latest, NoConnectionGivesNothing) {
  serve(200, "[]");
  // The address is taken while the server runs; after the stop nothing listens there any more.
  const std::string base = server.base();
  server.stop();
  EXPECT_EQ(latest(base, "owner/port", "v0.2.0"), Release{});
}

TEST_F(Latest, ABodyThatDoesNotEndInTimeGivesNothing) {
  server.routes().Get(
      "/repos/owner/port/releases", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/json", [this](std::size_t offset, httplib::DataSink& sink) {
              // The offset counts the body bytes sent so far: the first call sends a list without
              // its closing bracket, and the next one waits at the gate until TearDown, well past
              // the 300 ms limit.
              if (offset == 0) {
                const std::string start = R"([{"tag_name":"v0.3.0","html_url":"https://h/3"})";
                return sink.write(start.data(), start.size());
              }
              gate.hold();
              return false;
            });
      });
  server.start();
  EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0", std::chrono::milliseconds{300}),
            Release{});
}

}  // namespace
}  // namespace recomp::port
