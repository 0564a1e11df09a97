// Holds a server handler until the test lets it go, and tells the test when one got there.
#pragma once

#include <condition_variable>
#include <mutex>

namespace recomp::test {

class Gate {
 public:
  void hold() {
    std::unique_lock lock{mu_};
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void awaitReached() {
    std::unique_lock lock{mu_};
    changed_.wait(lock, [this] { return reached_; });
  }
  void open() {
    std::lock_guard lock{mu_};
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

}  // namespace recomp::test
