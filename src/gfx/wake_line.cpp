/*
 * Calls and swaps the ring under one lock, so a ring must not re-enter.
 */
#include "gfx/wake_line.h"

namespace recomp::gfx {

void WakeLine::wake() {
  std::lock_guard lock{mu_};
  if (ring_) ring_();
}

void WakeLine::connect(std::function<void()> ring) {
  std::lock_guard lock{mu_};
  ring_ = std::move(ring);
}

}  // namespace recomp::gfx
