// A real https server on the loopback interface, on a free port, for the length of a test. Its
// certificate comes from the test (see test_ca.h).
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_ca.h"

namespace recomp::test {

class LoopbackTlsServer {
 public:
  // The server keeps its own references to the certificate and key.
  explicit LoopbackTlsServer(const KeyPair& identity)
      : server_(identity.cert.get(), identity.key.get()) {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock{mu_};
      requested_.push_back(req.path);
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }
  LoopbackTlsServer(const LoopbackTlsServer&) = delete;
  LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;
  ~LoopbackTlsServer() { stop(); }

  // Whether the certificate and key were taken.
  bool valid() const { return server_.is_valid(); }

  // Routes are added before start().
  httplib::Server& routes() { return server_; }

  // The paths of the requests so far, in the order they came.
  std::vector<std::string> requests() {
    std::lock_guard lock{mu_};
    return requested_;
  }

  // Binds 127.0.0.1 on a free port and serves on a thread of its own.
  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running())
      std::this_thread::yield();
  }

  void stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  std::mutex mu_;
  std::vector<std::string> requested_;
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace recomp::test
