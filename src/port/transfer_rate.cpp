#include "port/transfer_rate.h"

namespace recomp::port {

void TransferRate::add(Clock::time_point at, std::uint64_t bytes) {
  samples_.push_back({at, bytes});
  // The oldest sample stays while the next one is still inside the window, so the average
  // covers the whole window rather than a part of it.
  while (samples_.size() > 2 && at - samples_[1].at >= window_)
    samples_.pop_front();
}

std::optional<double> TransferRate::perSecond() const {
  if (samples_.size() < 2) return std::nullopt;
  const auto span = samples_.back().at - samples_.front().at;
  if (span < std::chrono::milliseconds(500)) return std::nullopt;
  const auto bytes = samples_.back().bytes >= samples_.front().bytes
                         ? samples_.back().bytes - samples_.front().bytes
                         : std::uint64_t{0};
  return static_cast<double>(bytes) / std::chrono::duration<double>(span).count();
}

}  // namespace recomp::port
