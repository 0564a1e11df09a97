// The speed of a download as the progress screen shows it: averaged over its last few seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace recomp::port {

class TransferRate {
 public:
  using Clock = std::chrono::steady_clock;

  // Samples older than `window` before the newest no longer count (one is kept as the start).
  explicit TransferRate(Clock::duration window = std::chrono::seconds(3)) : window_(window) {}

  // The bytes received by `at`; times come in order.
  void add(Clock::time_point at, std::uint64_t bytes);

  // Bytes per second over the window; nothing before the samples span half a second.
  std::optional<double> perSecond() const;

 private:
  struct Sample {
    Clock::time_point at;
    std::uint64_t bytes;
  };
  Clock::duration window_;
  std::deque<Sample> samples_;
};

}  // namespace recomp::port
