// Status lines as servers really write them, sent byte for byte by a bare socket server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

#include "net/http.h"

namespace recomp::net {
namespace {

// Owns one descriptor and closes it when destroyed. A negative value means there is none, so the
// result of a failed socket() or accept() can be wrapped first and checked afterwards.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  // The source is left with -1, so the descriptor is closed once, by its new owner.
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket& operator=(Socket&&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Answers one connection on 127.0.0.1 with `reply` once the request's headers are in.
class OneReplyServer {
 public:
  // The port stays 0 in the address, so the system picks a free one and getsockname reads it back.
  // If any step fails, port_ remains 0, no thread is started and ready() is false.
  explicit OneReplyServer(std::string reply)
      : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_.fd(), 1) != 0 ||
        ::getsockname(listener_.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // The socket is already listening here, so a client may connect before the thread reaches
    // accept. The thread uses this object's listener, which is why the server can be neither
    // copied nor moved.
    thread_ = std::thread([this, reply = std::move(reply)] {
      Socket peer{::accept(listener_.fd(), nullptr, nullptr)};
      if (peer.fd() < 0) return;
      std::string request;
      char buffer[4096];
      // The blank line that ends the headers can be split between two reads, so the search covers
      // everything received so far and not just the last piece.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(peer.fd(), buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      (void)!::write(peer.fd(), reply.data(), reply.size());
    });
  }
  // The join comes before the members are destroyed, so the listener stays open while the thread
  // uses it, and destroying a joinable std::thread would end the program. A ready server waits
  // here until a client has connected.
  ~OneReplyServer() {
    if (thread_.joinable()) thread_.join();
  }
  OneReplyServer(const OneReplyServer&) = delete;
  OneReplyServer& operator=(const OneReplyServer&) = delete;

  bool ready() const { return port_ != 0; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

 private:
  Socket listener_;
  int port_ = 0;
  std::thread thread_;
};

// A GET that appends the body to `body`.
Result<Response> getInto(const std::string& url, std::string& body) {
  // The body may arrive in several pieces, so they are appended; the empty Status tells get to go
  // on.
  return get(url, {}, [&body](std::string_view piece) -> Status {
    body += piece;
    return {};
  });
}

TEST(HttpStatusLine, TextIsTheServersWithTheUsualPhraseWhereItHasNone) {
  // A phrase sent by the server is kept even when unusual, as in "404 Nope". If it is missing or
  // only spaces, the usual one is filled in, and 599, which has none, ends as the bare number
  // without a trailing space.
  const struct {
    std::string line;
    long status;
    std::string text;
  } cases[] = {
      {"HTTP/1.1 404 Not Found", 404, "404 Not Found"},
      {"HTTP/1.1 404 Nope", 404, "404 Nope"},
      {"HTTP/1.1 500 Internal Server Error", 500, "500 Internal Server Error"},
      {"HTTP/1.1 404", 404, "404 Not Found"},
      // The form libcurl gives HTTP/2 status lines, which carry no phrase: "HTTP/2 404 ".
      {"HTTP/1.1 404 ", 404, "404 Not Found"},
      {"HTTP/1.1 503  ", 503, "503 Service Unavailable"},
      {"HTTP/1.1 599 ", 599, "599"},
      {"HTTP/1.0 410 Gone", 410, "410 Gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    OneReplyServer server{c.line + "\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbody"};
    ASSERT_TRUE(server.ready());
    std::string body;
    const auto r = getInto(server.url(), body);
    // An error status is still a successful Result; the caller has to look at status.
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->statusText, c.text);
    // The server does send four bytes of body, but for these statuses none of them may reach the
    // callback.
    EXPECT_EQ(body, "");
  }
}

TEST(HttpStatusLine, OkWithoutAPhraseStillDeliversTheBody) {
  // This status line also ends in a space without a phrase, but with 200 the same four bytes must
  // be delivered.
  OneReplyServer server{"HTTP/1.1 200 \r\nContent-Length: 4\r\nConnection: close\r\n\r\nbody"};
  ASSERT_TRUE(server.ready());
  std::string body;
  const auto r = getInto(server.url(), body);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->statusText, "200 OK");
  EXPECT_EQ(body, "body");
}

}  // namespace
}  // namespace recomp::net
