// A look at the game folder on a thread of its own, once a period, while the window rests on
// the start screen: the start screen shows whether the folder holds the game, which changes
// without any window event when files are copied in or taken out. A look costs two file
// tests here, where a tick of the window would cost a round of its event pump.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace recomp::app {

class GameFolderWatch {
 public:
  GameFolderWatch() = default;
  GameFolderWatch(const GameFolderWatch&) = delete;
  GameFolderWatch& operator=(const GameFolderWatch&) = delete;
  ~GameFolderWatch();

  // From now on, once every `every`, asks `test` (on the look's thread); the first time its
  // answer differs from `shown`, calls `changed` (there too) and stops looking. A later call
  // replaces the earlier one without restarting the period.
  void watch(std::function<bool()> test, bool shown, std::function<void()> changed,
             std::chrono::milliseconds every);
  // Stops looking; a look under way ends first.
  void stop();

 private:
  void run();

  std::mutex mu_;
  std::condition_variable wake_;
  std::function<bool()> test_;
  std::function<void()> changed_;
  bool shown_ = false;
  bool active_ = false;
  bool quit_ = false;
  std::chrono::milliseconds every_{1000};
  std::thread thread_;  // started by the first watch
};

}  // namespace recomp::app
