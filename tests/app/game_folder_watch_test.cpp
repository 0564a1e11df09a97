// The look at the game folder on its own thread: it calls back once when the answer changes,
// and a new watch takes the place of the last. The period is short here; the waits are bounded.
#include "app/game_folder_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace recomp::app {
namespace {

using namespace std::chrono_literals;

class Look : public ::testing::Test {
 protected:
  std::atomic<bool> answer{false};
  std::atomic<int> looks{0};
  std::mutex mu;
  std::condition_variable called;
  int changes = 0;

  void watch(bool shown) {
    look.watch(
        [this] {
          ++looks;
          return answer.load();
        },
        shown,
        [this] {
          std::lock_guard lock{mu};
          ++changes;
          called.notify_all();
        },
        1ms);
  }
  // Whether the callback has been called `n` times in all (bounded by a generous deadline).
  bool changed(int n) {
    std::unique_lock lock{mu};
    return called.wait_for(lock, 30s, [&] { return changes >= n; }) && changes == n;
  }
  // Bounded: the look has looked `n` more times.
  void waitForLooks(int n) {
    const int until = looks + n;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (looks < until && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_GE(looks, until);
  }

  GameFolderWatch look;  // last: it ends before the fields its callbacks use
};

TEST_F(Look, CallsBackOnceWhenTheAnswerDiffersFromWhatIsShown) {
  watch(false);
  waitForLooks(3);  // the same answer: no call
  {
    std::lock_guard lock{mu};
    EXPECT_EQ(changes, 0);
  }
  answer = true;  // the game copied in
  EXPECT_TRUE(changed(1));
  watch(true);  // the window drew it and rests again
  waitForLooks(3);
  answer = false;  // taken out again
  EXPECT_TRUE(changed(2));
}

TEST_F(Look, AStoppedLookCanWatchAgain) {
  watch(false);
  waitForLooks(1);
  look.stop();
  answer = true;
  watch(false);
  EXPECT_TRUE(changed(1));
}

TEST_F(Look, EndsWhileWatching) {
  watch(false);
  waitForLooks(1);
}  // the destructor stops the thread

}  // namespace
}  // namespace recomp::app
