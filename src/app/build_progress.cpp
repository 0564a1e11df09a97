// What a build tells the progress screen beside its sources' fetch (build_fetch_progress.cpp)
// and its setup's step lines (port/transcript.cpp).
#include <mutex>

#include "app/app.h"

namespace recomp::app {

void App::setupStarting(std::uint64_t gen) {
  std::lock_guard lock{mu};
  if (gen != generation) return;  // a newer build owns the screen
  transcript.stepText = "Starting the setup\u2026";
  setupStarted = true;
}

}  // namespace recomp::app
