// How other threads wake the window's loop: a task that has changed what is drawn calls
// wake(), and the loop, which may be resting in its event wait, ticks at once. The loop
// connects the line for as long as it runs; before and after that, wake() does nothing.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace recomp::gfx {

class WakeLine {
 public:
  WakeLine() = default;
  WakeLine(const WakeLine&) = delete;
  WakeLine& operator=(const WakeLine&) = delete;

  // Any thread, any lock held.
  void wake();

  // Keeps `ring` connected until it is destroyed; a ring running on another thread finishes
  // before the destructor returns.
  class Connection {
   public:
    Connection() = default;  // connects nothing
    explicit Connection(WakeLine& line) : line_(&line) {}
    Connection(Connection&& other) noexcept : line_(std::exchange(other.line_, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept {
      if (this != &other) {
        close();
        line_ = std::exchange(other.line_, nullptr);
      }
      return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

   private:
    void close() {
      if (line_) std::exchange(line_, nullptr)->connect({});
    }
    WakeLine* line_ = nullptr;
  };

  // From now on wake() calls `ring` (on the waking thread, so it must be safe on any).
  [[nodiscard]] Connection open(std::function<void()> ring) {
    connect(std::move(ring));
    return Connection{*this};
  }

 private:
  void connect(std::function<void()> ring);

  std::mutex mu_;
  std::function<void()> ring_;
};

}  // namespace recomp::gfx
