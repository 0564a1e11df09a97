// How long each step of the last successful build took, kept in a file of its own beside the
// state file (port/step_times.h) for the next build's estimate of the time left.
#include "app/app.h"
#include "port/step_times.h"
#include "sys/fs.h"

namespace recomp::app {

std::vector<std::chrono::milliseconds> App::loadStepTimes() const {
  // A file that cannot be read counts as none, as a damaged one does. Without a state file
  // (tests) there is no place beside it.
  if (stPath.empty()) return {};
  auto bytes = sys::readFile(port::stepTimesPath(stPath), port::maxStepTimesFile);
  return bytes ? port::decodeStepTimes(*bytes) : std::vector<std::chrono::milliseconds>{};
}

void App::keepStepTimes(std::span<const std::chrono::milliseconds> times) const {
  // The state file was saved before the build began, so its folder is there.
  if (stPath.empty()) return;
  (void)sys::writeFileAtomic(port::stepTimesPath(stPath), port::encodeStepTimes(times), 0644);
}

}  // namespace recomp::app
