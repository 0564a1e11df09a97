#include "app/game_folder_watch.h"

#include <utility>

#include "sys/crash_stack.h"

namespace recomp::app {

GameFolderWatch::~GameFolderWatch() {
  {
    std::lock_guard lock{mu_};
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void GameFolderWatch::watch(std::function<bool()> test, bool shown, std::function<void()> changed,
                            std::chrono::milliseconds every) {
  bool started = false;
  {
    std::lock_guard lock{mu_};
    test_ = std::move(test);
    changed_ = std::move(changed);
    shown_ = shown;
    every_ = every;
    started = !active_;
    active_ = true;
    if (!thread_.joinable()) thread_ = std::thread{[this] { run(); }};
  }
  if (started) wake_.notify_all();
}

void GameFolderWatch::stop() {
  std::lock_guard lock{mu_};
  active_ = false;
  test_ = {};
  changed_ = {};
}

void GameFolderWatch::run() {
  const sys::CrashStack crashStack;
  std::unique_lock lock{mu_};
  while (!quit_) {
    if (!active_) {
      wake_.wait(lock, [this] { return quit_ || active_; });
      continue;
    }
    // A new watch while waiting keeps the period; quit and stop end the wait.
    const auto at = std::chrono::steady_clock::now() + every_;
    if (wake_.wait_until(lock, at, [this] { return quit_ || !active_; })) continue;
    // The test runs under the lock: stop() returns only after a look under way.
    if (test_() != shown_) {
      active_ = false;
      std::exchange(changed_, {})();
      test_ = {};
    }
  }
}

}  // namespace recomp::app
