// The newer-release check on a task of its own, and its answer handed to the header's button.
#include "app/app.h"
#include "port/release.h"

namespace recomp::app {

void App::checkRelease(std::chrono::milliseconds limit) {
  port::Release found = port::latest(apiBase, m.Repo, version, limit);
  // The button hands the address to the system's opener: only a web page may get there.
  if (!port::isHttpsAddress(found.url)) found = {};
  {
    std::lock_guard lock{mu};
    newTag = std::move(found.tag);
    newURL = std::move(found.url);
  }
  wakeLine.wake();  // the header's button may appear
}

void App::startReleaseCheck() {
  tasks.start([this] { checkRelease(); });
}

}  // namespace recomp::app
