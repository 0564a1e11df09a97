/*
 * Checks how the program learns of another release: newer picks one from the JSON answer,
 * isHttpsAddress judges a link, and latest makes the request and hands back an empty Release when
 * it has nothing to offer. The tests of latest talk to a server on the loopback interface, which
 * runs its handlers on threads of its own; what these share with the test is therefore locked,
 * atomic or changed only between requests. Routes are set before the server starts.
 */
#include "port/release.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "support/gate.h"
#include "support/gzip.h"
#include "support/http_server.h"

namespace recomp::port {
namespace {

// The constructor of std::string repeats a single char; a character of several bytes needs this.
std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

TEST(Newer, ChoosesTheFirstReleaseThatIsNotADraft) {
  struct Case {
    std::string name;
    std::string body;
    // An empty Release means that there is nothing to offer. The current version is v0.2.0 in each
    // case, and the first release that is no draft decides alone: if its tag is the current one, a
    // later v9 is not looked at. Fields of a wrong type read as empty, so an element without
    // usable fields looks the same as no release. The last address has 10 characters before its
    // 191 letters, 201 together.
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
      {"a tag that would redraw the header",
       R"([{"tag_name":"v1\n\u001b[2Jv9","html_url":"https://h/1"}])",
       {}},
      {"a tag with a space", R"([{"tag_name":"v1 is out","html_url":"https://h/1"}])", {}},
      {"a tag with a C1 control", R"([{"tag_name":"v1\u009b","html_url":"https://h/1"}])", {}},
      {"an address with a space", R"([{"tag_name":"v1","html_url":"https://h/1 x"}])", {}},
      {"an address with a tab", R"([{"tag_name":"v1","html_url":"https://h/1\t"}])", {}},
      {"a tag of 200 characters",
       R"([{"tag_name":")" + std::string(200, 't') + R"(","html_url":"https://h/1"}])",
       {std::string(200, 't'), "https://h/1"}},
      {"a tag of 201 characters",
       R"([{"tag_name":")" + std::string(201, 't') + R"(","html_url":"https://h/1"}])",
       {}},
      {"characters, not bytes: 200 of three bytes each",
       R"([{"tag_name":")" + repeat("\u65e5", 200) + R"(","html_url":"https://h/1"}])",
       {repeat("\xe6\x97\xa5", 200), "https://h/1"}},
      {"an address of 201 characters",
       R"([{"tag_name":"v1","html_url":"https://h/)" + std::string(191, 'p') + R"("}])",
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(newer(c.body, "v0.2.0"), c.want) << c.name;
  }
}

// The scheme is compared without regard to case, and something must follow the two slashes. A
// Windows path is refused as well, though its drive letter and colon look like a scheme.
TEST(IsHttpsAddress, OnlyWebPagesOverHttps) {
  EXPECT_TRUE(isHttpsAddress("https://example.test/r/1"));
  EXPECT_TRUE(isHttpsAddress("HTTPS://example.test/"));
  EXPECT_FALSE(isHttpsAddress("http://example.test/"));
  EXPECT_FALSE(isHttpsAddress("https://"));
  EXPECT_FALSE(isHttpsAddress("file:///etc/passwd"));
  EXPECT_FALSE(isHttpsAddress("C:\\Windows\\notepad.exe"));
  EXPECT_FALSE(isHttpsAddress(""));
}

// Gives each test its own server and a record of the requests that reached it.
class Latest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before the routes and so also records requests that no route matches. Returning
    // Unhandled lets the normal routing go on; Handled would end the request here. The target
    // includes the query, which the path alone would not.
    server.routes().set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response&) {
          std::lock_guard lock{mu};
          requests.push_back(req.target + " " + req.get_header_value("User-Agent"));
          return httplib::Server::HandlerResponse::Unhandled;
        });
  }
  void TearDown() override {
    // Opened before the stop: a handler still held at the gate would otherwise keep its server
    // thread busy while the server waits for it.
    gate.open();
    server.stop();
  }

  // Sets the route first and then starts the server, so a test calls this once. The handler keeps
  // its own copies of the status and the body, as it runs after this call has returned.
  void serve(int status, const std::string& body) {
    server.routes().Get("/repos/owner/port/releases",
                        [status, body](const httplib::Request&, httplib::Response& res) {
                          res.status = status;
                          res.set_content(body, "application/json");
                        });
    server.start();
  }

  std::vector<std::string> seen() {
    // The copy is made under the lock, so the caller can read it while the server is still
    // recording.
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
  EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0"), (Release{"v0.3.0", "https://h/3"}));
  // Comparing the whole list also shows that a single request was made.
  EXPECT_EQ(seen(), std::vector<std::string>{
                        "/repos/owner/port/releases?per_page=5 recomp-installer/v0.2.0"});
}

TEST_F(Latest, OtherStatusesGiveNothing) {
  // The body would be a good answer, so the status alone must be what makes it count for nothing.
  serve(403, R"([{"tag_name":"v0.3.0","html_url":"https://h/3"}])");
  EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0"), Release{});
  EXPECT_EQ(latest(server.base(), "owner/other", "v0.2.0"), Release{});  // 404
  EXPECT_EQ(seen().size(), 2u);
}

TEST_F(Latest, AnObjectGivesNothing) {
  serve(200, R"({"message":"Moved"})");
  EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0"), Release{});
}

TEST_F(Latest, NoConnectionGivesNothing) {
  serve(200, "[]");
  // The address is taken while the server runs; after the stop nothing listens there. TearDown
  // stops the server again, so a second stop has to be harmless.
  const std::string base = server.base();
  server.stop();
  EXPECT_EQ(latest(base, "owner/port", "v0.2.0"), Release{});
}

// The bound counts what arrives after decoding: a compressed answer of a few kilobytes may
// stand for gigabytes.
TEST_F(Latest, AnAnswerLongerThanTheBoundGivesNothing) {
  // Each form is tried at the bound and one byte past it, which shows that the bound itself is
  // still allowed.
  struct Case {
    std::size_t size;
    bool compressed;
    Release want;
  } const cases[] = {
      {maxReleaseAnswer, false, {"v0.3.0", "https://h/3"}},
      {maxReleaseAnswer + 1, false, {}},
      {maxReleaseAnswer, true, {"v0.3.0", "https://h/3"}},
      {maxReleaseAnswer + 1, true, {}},
  };
  // The handler reads these two by reference. Each round sets them before its request, and latest
  // returns before the next round changes them.
  std::string body;
  bool compressed = false;
  server.routes().Get(
      "/repos/owner/port/releases", [&](const httplib::Request&, httplib::Response& res) {
        // The body is compressed here by hand. The plain content type matters: httplib may
        // compress JSON by itself, which would blur the difference between the two forms.
        if (compressed) res.set_header("Content-Encoding", "gzip");
        res.set_content(compressed ? test::gzip(body) : body, "application/octet-stream");
      });
  server.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << (c.compressed ? " compressed" : ""));
    const std::string release = R"([{"tag_name":"v0.3.0","html_url":"https://h/3"})";
    // Fills the open array with spaces and closes it with the last byte, so the body is exactly
    // c.size bytes long. Text cut off even one byte early is not valid JSON.
    body = release + std::string(c.size - release.size() - 1, ' ') + "]";
    compressed = c.compressed;
    EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0"), c.want);
  }
}

// A stream far longer than the bound is not read to its end (nor to the time limit): reading
// stops at the bound, so the server cannot send much more than the bound and what the
// connection's buffers hold.
TEST_F(Latest, ReadingStopsAtTheBound) {
  // 64 MiB. The counter below is atomic because a server thread writes it while the test reads it.
  constexpr std::size_t streamed = std::size_t{64} << 20;
  std::atomic<std::size_t> sent{0};
  server.routes().Get(
      "/repos/owner/port/releases", [&sent](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/json", [&sent](std::size_t offset, httplib::DataSink& sink) {
              // The offset is what has been sent so far, and the provider is called again for each
              // piece. The closing bracket comes only after the full 64 MiB.
              sent = offset;
              if (offset >= streamed) {
                sink.write("]", 1);
                sink.done();
                return true;
              }
              // The release comes first and then blocks of 64 KiB of spaces, so what has arrived
              // stays the start of a valid answer and nothing but its length can end the reading.
              const std::string piece =
                  offset == 0 ? std::string{R"([{"tag_name":"v0.3.0","html_url":"https://h/3"})"}
                              : std::string(65536, ' ');
              return sink.write(piece.data(), piece.size());
            });
      });
  server.start();
  // Ten minutes keep the time limit from being what ends the request.
  EXPECT_EQ(latest(server.base(), "owner/port", "v0.2.0", std::chrono::minutes{10}), Release{});
  EXPECT_LT(sent.load(), streamed);
}

TEST_F(Latest, ABodyThatDoesNotEndInTimeGivesNothing) {
  server.routes().Get(
      "/repos/owner/port/releases", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/json", [this](std::size_t offset, httplib::DataSink& sink) {
              // The first piece is a complete answer by itself. An empty result therefore shows
              // that a body must also end, not just parse.
              if (offset == 0) {
                const std::string start = R"([{"tag_name":"v0.3.0","html_url":"https://h/3"})";
                return sink.write(start.data(), start.size());
              }
              // Holds the response open until TearDown opens the gate, long after the 300 ms are
              // over; returning false then breaks the stream off.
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
