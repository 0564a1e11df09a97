// The build's text on its way into the per-build log and the transcript.
#include <algorithm>
#include <string>

#include "app/app.h"

namespace recomp::app {

Status App::out(std::string_view s, sys::File* logf, std::uint64_t gen) {
  Status logged;
  if (logf != nullptr && logf->isOpen()) {
    std::string copy{s};
    std::ranges::replace(copy, '\r', '\n');
    logged = logf->write(copy);
  }
  std::lock_guard lock{mu};
  if (gen != anyBuild && gen != generation) return logged;
  if (transcript.add(s)) stepClock.seen(transcript.step, transcript.steps, clock());
  return logged;
}

void App::setReason(std::string s, std::uint64_t gen) {
  std::lock_guard lock{mu};
  if (gen != anyBuild && gen != generation) return;
  reason = std::move(s);
}

}  // namespace recomp::app
