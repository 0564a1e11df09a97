// An Xvfb server of the test's own on a free display number, which it reports when it is
// ready; ended with the object.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process_posix.h"

namespace recomp::test {

class VirtualDisplay {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto deadline = std::chrono::seconds{30};

  // A screen of "<width>x<height>x<depth>".
  explicit VirtualDisplay(const std::string& screen = "1920x1200x24") {
    int fds[2];
    if (::pipe(fds) != 0) return;
    server_.emplace("Xvfb",
                    std::vector<std::string>{"-displayfd", std::to_string(fds[1]), "-screen", "0",
                                             screen, "-nolisten", "tcp"},
                    std::vector<std::string>{"PATH=/usr/bin:/bin"},
                    ChildProcess::Options{.keepFd = fds[1]});
    ::close(fds[1]);
    std::string number;
    const auto until = Clock::now() + deadline;
    for (char c = 0; server_->started();) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) != 1 ||
          ::read(fds[0], &c, 1) != 1) {
        break;
      }
      if (c == '\n') {
        name_ = ":" + number;
        break;
      }
      number += c;
    }
    ::close(fds[0]);
  }
  ~VirtualDisplay() {
    if (server_ && server_->started()) {
      server_->terminate();
      server_->waitUntil(Clock::now() + deadline);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when the server did not come up.
  const std::string& name() const { return name_; }

 private:
  std::optional<ChildProcess> server_;
  std::string name_;
};

}  // namespace recomp::test
