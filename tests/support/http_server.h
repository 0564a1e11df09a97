// A real HTTP server on the loopback interface, on a free port, for the length of a test.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace recomp::test {

// Over httplib's plain server or its TLS server (tls_server.h), which take the same routes.
template <class Server>
class BasicLoopbackServer {
 public:
  BasicLoopbackServer() = default;
  // The server's own constructor arguments (a TLS server's certificate and key).
  template <class First, class... Rest>
  explicit BasicLoopbackServer(First&& first, Rest&&... rest)
      : server_(std::forward<First>(first), std::forward<Rest>(rest)...) {}
  BasicLoopbackServer(const BasicLoopbackServer&) = delete;
  BasicLoopbackServer& operator=(const BasicLoopbackServer&) = delete;
  ~BasicLoopbackServer() { stop(); }

  // Routes are added before start().
  httplib::Server& routes() { return server_; }

  // Keeps the path of every request from now on, for requests(); called before start().
  void recordRequests() {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock{mu_};
      requested_.push_back(req.path);
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }

  // The paths of the requests so far, in the order they came.
  std::vector<std::string> requests() {
    std::lock_guard lock{mu_};
    return requested_;
  }

  // Binds 127.0.0.1 on a free port and serves on a thread of its own.
  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    serve();
  }

  // Binds 127.0.0.1 on `port`; false when the port is taken.
  bool start(int port) {
    if (!server_.bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
    serve();
    return true;
  }

  void stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  std::string base() const {
    constexpr bool plain = std::is_same_v<Server, httplib::Server>;
    return std::string{plain ? "http" : "https"} + "://127.0.0.1:" + std::to_string(port_);
  }

 protected:
  Server& server() { return server_; }

 private:
  void serve() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Bound already, so connections queue even before the loop runs; this only waits for it.
    while (!server_.is_running())
      std::this_thread::yield();
  }

  std::mutex mu_;
  std::vector<std::string> requested_;
  Server server_;
  std::thread thread_;
  int port_ = 0;
};

using LoopbackServer = BasicLoopbackServer<httplib::Server>;

}  // namespace recomp::test
