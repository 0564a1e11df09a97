// Background tasks that use the application record (the folder pickers, the release check):
// each runs on a thread of its own, and the owner can wait for all of them, which tests and
// the record's end need before the record goes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace recomp::app {

class Tasks {
 public:
  Tasks() = default;
  Tasks(const Tasks&) = delete;
  Tasks& operator=(const Tasks&) = delete;
  ~Tasks() { wait(); }

  // Runs `work` on a new thread; false when no thread could be made (then it does not run).
  // Threads of tasks that have ended are joined here, so finished tasks do not pile up.
  bool start(std::function<void()> work);
  // Waits for every task started so far.
  void wait();

 private:
  struct Task {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::vector<Task> tasks_;  // the owner's thread only
};

}  // namespace recomp::app
