#include "app/app.h"

#include "core/paths.h"
#include "sys/fs.h"

namespace recomp::app {

std::string App::repoDir() const {
  return port::repoDir(st.Root, m.Repo);
}

void App::save() const {
  // Only the folder of stPath is made; a failure anywhere leaves the old file as it was.
  const auto slash = stPath.find_last_of(pathSeparator());
  if (slash != std::string::npos && slash > 0) (void)sys::makeDirs(stPath.substr(0, slash), 0755);
  (void)sys::writeFileAtomic(stPath, encodeState(st), 0644);
}

void App::runLater() {
  std::vector<std::function<void()>> taken;
  {
    std::lock_guard lock{mu};
    taken.swap(later);
  }
  for (auto& work : taken)
    work();
}

void App::waitForBuild() {
  if (buildTask.joinable()) buildTask.join();
}

App::~App() {
  if (buildTask.joinable()) {
    cancel();
    buildTask.join();
  }
}

}  // namespace recomp::app
