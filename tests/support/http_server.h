// A real HTTP server on the loopback interface, on a free port, for the length of a test.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recomp::test {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() { stop(); }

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
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Bound already, so connections queue even before the loop runs; this only waits for it.
    while (!server_.is_running())
      std::this_thread::yield();
  }

  // Binds 127.0.0.1 on `port`; false when the port is taken.
  bool start(int port) {
    if (!server_.bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running())
      std::this_thread::yield();
    return true;
  }

  void stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::mutex mu_;
  std::vector<std::string> requested_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace recomp::test
