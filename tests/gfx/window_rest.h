// The loop's rest on a real window, shared by the systems' window tests: a window client that lets
// the loop rest after every tick is ticked again by each wake-up from another thread, whether it
// comes while the loop waits or just before.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gfx/window.h"

namespace recomp::gfx {

class RestingClient final : public WindowClient {
 public:
  static constexpr int wakeUps = 20;
  // A failing test ends after this instead of hanging: a lost wake-up is reported, then the
  // rest's own limit ends the wait.
  static constexpr auto deadline = std::chrono::seconds{30};

  Size Layout(Host&, int outsideWidth, int outsideHeight) override {
    return {outsideWidth, outsideHeight};
  }
  Result<Flow> Update(Host& host) override {
    std::lock_guard lock{mu_};
    ++ticks_;
    ticked_.notify_all();
    if (ticks_ > wakeUps || lost_) return Flow::terminate;
    // The last rest has no limit at all; the others end by themselves long after the deadline.
    host.rest(ticks_ == wakeUps ? restForever : std::chrono::milliseconds{2 * deadline});
    return Flow::proceed;
  }
  void Draw(Host&, DrawList&) override {}

  // On the waking thread: false when tick `n` did not come.
  bool waitForTick(int n) {
    std::unique_lock lock{mu_};
    if (ticked_.wait_for(lock, deadline, [&] { return ticks_ >= n; })) return true;
    lost_ = true;
    return false;
  }
  int ticks() {
    std::lock_guard lock{mu_};
    return ticks_;
  }

 private:
  std::mutex mu_;
  std::condition_variable ticked_;
  int ticks_ = 0;
  bool lost_ = false;
};

inline void expectEveryWakeUpToEndTheRest() {
  RestingClient client;
  WakeLine line;
  int answered = 0;
  std::thread waker{[&] {
    for (int n = 1; n <= RestingClient::wakeUps; ++n) {
      if (!client.waitForTick(n)) return;
      answered = n;
      line.wake();
    }
  }};
  const Status ran =
      runWindow(client, {.title = "rest", .width = 200, .height = 100, .wake = &line});
  waker.join();
  EXPECT_TRUE(ran) << (ran ? "" : ran.error().message());
  EXPECT_EQ(answered, RestingClient::wakeUps) << "a wake-up did not end the rest";
  EXPECT_EQ(client.ticks(), RestingClient::wakeUps + 1);
}

}  // namespace recomp::gfx
