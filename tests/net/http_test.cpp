// HTTP GET against a real server on the loopback interface.
#include "net/http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/gate.h"
#include "support/http_server.h"

namespace recomp::net {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Runs get against a loopback server and checks the streamed body, the status, progress reports,
// headers, redirects, and the ways a call can end early. A test registers its routes, starts the
// server and usually calls getAll, which appends what arrives to body and pieces. The server's own
// record of requests shows how far a call got. For stalled transfers the handler waits at a gate
// shared with the test, which stays shut until TearDown.
class HttpGet : public ::testing::Test {
 protected:
  void SetUp() override { server.recordRequests(); }

  void TearDown() override {
    // Opened before the stop, so that a handler still held at the gate can return and does not
    // keep the server busy.
    gate.open();
    server.stop();
  }

  // /stall sends its first bytes, then holds at the gate until the test ends.
  void serveStall() {
    server.routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain",
                                       [this](std::size_t offset, httplib::DataSink& sink) {
                                         // The provider is called again with the offset reached so
                                         // far: at 0 it sends five bytes, and at 5 it holds.
                                         // Returning false then breaks off the response.
                                         if (offset == 0) return sink.write("first", 5);
                                         gate.hold();
                                         return false;
                                       });
    });
  }

  // A GET that keeps the body's pieces.
  Result<Response> getAll(const std::string& url, const GetOptions& options = {}) {
    // Appends without clearing, so a test that calls this in a loop has to empty body itself.
    return get(url, options, [this](std::string_view piece) -> Status {
      pieces.emplace_back(piece);
      body += piece;
      return {};
    });
  }

  std::vector<std::string> pieces;
  std::string body;
  test::Gate gate;
  test::LoopbackServer server;  // last: stopped before what its handlers use goes away
};

TEST_F(HttpGet, StreamsTheBodyOfA200) {
  std::string big;
  // Running numbers, not one repeated letter, so that a lost, doubled or swapped piece changes the
  // text. The loop stops at the first size of 1 MiB or more.
  for (int i = 0; big.size() < std::size_t{1024} * 1024; ++i)
    big += std::to_string(i) + ",";
  server.routes().Get("/big", [&big](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "application/octet-stream");
  });
  server.start();
  const auto r = getAll(server.base() + "/big");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->statusText, "200 OK");
  EXPECT_EQ(body, big);
  EXPECT_GT(pieces.size(), 1u) << "the body came as one piece";
}

TEST_F(HttpGet, ReportsTheProgressOfTheBodyWithItsAnnouncedSize) {
  const std::string big(std::size_t{3} << 20, 'x');
  server.routes().Get("/sized", [&big](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "application/zip");
  });
  server.routes().Get("/unsized", [&big](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/zip",
                                     [&big](std::size_t offset, httplib::DataSink& sink) {
                                       // 3 MiB is exactly 48 pieces of 64 KiB, so the offset lands
                                       // on the size and no write runs past the end. A size that
                                       // is not a multiple of 64 KiB would break this.
                                       if (offset == big.size()) {
                                         sink.done();
                                         return true;
                                       }
                                       return sink.write(big.data() + offset, 64 << 10);
                                     });
  });
  server.routes().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/sized", 302);
    res.set_content(std::string(5000, 'r'), "text/html");  // never counted as the download
  });
  server.start();
  const struct {
    const char* path;
    // The total each report should carry: 0 when the server announces no length, and the final
    // page's size after a redirect.
    std::uint64_t total;
  } cases[] = {{"/sized", big.size()}, {"/unsized", 0}, {"/moved", big.size()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    GetOptions options;
    options.onProgress = [&](std::uint64_t received, std::uint64_t total) {
      reports.emplace_back(received, total);
    };
    body.clear();
    const auto r = getAll(server.base() + c.path, options);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(body.size(), big.size());
    ASSERT_THAT(reports, Not(IsEmpty()));
    // The last report has to cover the whole body, so a caller can rely on it to show completion.
    EXPECT_EQ(reports.back().first, big.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
      // The total holds from the first report on. For /moved, a report with a total of 5000 would
      // mean the redirect's own page had been counted.
      EXPECT_EQ(reports[i].second, c.total) << i;
      EXPECT_GT(reports[i].first, 0u) << i;
      if (i > 0) {
        // Equal neighbours are allowed, as a report may come without new bytes; going backwards is
        // not.
        EXPECT_GE(reports[i].first, reports[i - 1].first) << i;
      }
    }
  }
}

TEST_F(HttpGet, OtherStatusesCarryTheirTextAndNoBody) {
  const struct {
    int status;
    std::string text;
  } cases[] = {
      {404, "404 Not Found"},         {500, "500 Internal Server Error"},
      {418, "418 I'm a teapot"},       // a phrase of the server's own, not from our table
      {301, "301 Moved Permanently"},  // a redirect without a Location stays the answer
      {201, "201 Created"},
  };
  // The number in the path becomes the status, so one route serves the whole table.
  server.routes().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_content("a page that nobody should read", "text/html");
  });
  server.start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    body.clear();
    const auto r = getAll(server.base() + "/status/" + std::to_string(c.status));
    // An error status is still a successful call: the caller reads it from the response, and the
    // page sent with it does not reach the receiver.
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->statusText, c.text);
    EXPECT_THAT(body, IsEmpty());
  }
}

TEST_F(HttpGet, SendsUserAgentAndHeaders) {
  std::string agent;
  std::string accept;
  std::string custom;
  server.routes().Get("/who", [&](const httplib::Request& req, httplib::Response& res) {
    agent = req.get_header_value("User-Agent");
    accept = req.get_header_value("Accept");
    custom = req.get_header_value("X-Trace");
    res.set_content("ok", "text/plain");
  });
  server.start();
  GetOptions options;
  options.userAgent = "recomp-installer/0.2.0";
  options.headers = {"Accept: application/vnd.test+json", "X-Trace: 42"};
  const auto r = getAll(server.base() + "/who", options);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(agent, "recomp-installer/0.2.0");
  // The caller's Accept line has to take the place of any default, not be added beside it.
  EXPECT_EQ(accept, "application/vnd.test+json");
  EXPECT_EQ(custom, "42");
}

TEST_F(HttpGet, FollowsRedirectsAndReportsTheLastStatus) {
  server.routes().Get("/old", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/older", 301);
    res.set_content("the redirect's own page", "text/html");
  });
  server.routes().Get("/older", [this](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.base() + "/new", 307);  // an absolute address this time
  });
  server.routes().Get("/new", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("here", "text/plain");
  });
  server.start();
  const auto r = getAll(server.base() + "/old");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->statusText, "200 OK");
  EXPECT_EQ(body, "here");
  // Both hops are followed, one relative and one absolute, and body holds only the last page.
  EXPECT_THAT(server.requests(), ::testing::ElementsAre("/old", "/older", "/new"));
}

TEST_F(HttpGet, RefusesRedirectsToOtherSchemes) {
  const std::string targets[] = {
      "file:///etc/passwd",        "ftp://127.0.0.1:1/pub/x.zip", "gopher://127.0.0.1:1/",
      "dict://127.0.0.1:1/d:word", "scp://127.0.0.1:1/x",         "FILE:///etc/hostname",
  };
  server.routes().Get(R"(/to/(\d+))",
                      [&targets](const httplib::Request& req, httplib::Response& res) {
                        res.status = 302;
                        // The index in the path picks the target, so /to/0 redirects to the first
                        // one.
                        res.set_header("Location", targets[std::stoi(req.matches[1])]);
                      });
  server.start();
  for (std::size_t i = 0; i < std::size(targets); ++i) {
    SCOPED_TRACE(targets[i]);
    body.clear();
    const auto r = getAll(server.base() + "/to/" + std::to_string(i));
    ASSERT_FALSE(r) << "status " << r->statusText;
    // Refused for its scheme, before any connection is tried.
    EXPECT_THAT(r.error().message(), StartsWith("Get \""));
    // A libcurl built for HTTP only does not know the other schemes at all.
    EXPECT_THAT(r.error().message(),
                AnyOf(HasSubstr("not supported or disabled"), HasSubstr("Unsupported URL scheme"),
                      HasSubstr("bad/illegal format")));
    EXPECT_THAT(body, IsEmpty());
  }
  // One request per target: each call got its redirect from the server and came back with nothing
  // more.
  EXPECT_THAT(server.requests(), SizeIs(std::size(targets)));
}

TEST_F(HttpGet, OnlyHttpAddressesAreAsked) {
  // The scheme rule applies to the first address as well as to redirects, so no server is started
  // here.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1:1/x"}) {
    SCOPED_TRACE(url);
    const auto r = getAll(url);
    ASSERT_FALSE(r);
    // A libcurl built for HTTP only does not know the other schemes at all.
    EXPECT_THAT(r.error().message(),
                AnyOf(HasSubstr("not supported or disabled"), HasSubstr("Unsupported URL scheme"),
                      HasSubstr("bad/illegal format")));
    EXPECT_THAT(body, IsEmpty());
  }
}

TEST_F(HttpGet, TimeoutEndsAStalledExchange) {
  serveStall();
  server.start();
  GetOptions options;
  // The gate stays shut during the call, so this limit is what ends it, even though the first
  // bytes have already arrived.
  options.timeout = std::chrono::milliseconds{300};
  const auto r = getAll(server.base() + "/stall", options);
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().message(), HasSubstr("timed out"));
}

TEST_F(HttpGet, ErrorFromTheBodysReceiverEndsTheCall) {
  server.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(std::size_t{1024} * 1024, 'x'), "application/octet-stream");
  });
  server.start();
  int calls = 0;
  const auto r = get(server.base() + "/big", {}, [&calls](std::string_view) -> Status {
    ++calls;
    return fail("write /tmp/x: No space left on device");
  });
  ASSERT_FALSE(r);
  // The receiver's own error comes back word for word, without the Get prefix that transfer errors
  // have.
  EXPECT_EQ(r.error().message(), "write /tmp/x: No space left on device");
  // After the first refusal no further piece is delivered, though the body is 1 MiB.
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpGet, CancelEndsAStalledBody) {
  serveStall();
  server.start();
  std::atomic<bool> cancel{false};
  GetOptions options;
  options.cancel = &cancel;
  std::thread canceller([this, &cancel] {
    // Waits until the handler is at the gate, so the cancel falls in the middle of the body and
    // not before the request.
    gate.awaitReached();
    cancel = true;
  });
  const auto r = getAll(server.base() + "/stall", options);
  // Joined before the assertions: a failed ASSERT returns at once, and destroying a thread that is
  // still joinable ends the program.
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Get \"" + server.base() + "/stall\": cancelled");
}

}  // namespace
}  // namespace recomp::net
