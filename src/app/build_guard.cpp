// The guard rails of a build's start: never over the game it is made from, and one build of
// the port per build root, whatever the number of windows.
#include <fmt/format.h>

#include "app/app.h"
#include "core/paths.h"
#include "port/diag_log.h"
#include "sys/fs.h"

namespace recomp::app {

std::optional<port::OverGame> App::overGame() const {
  const auto check = [&](std::string folder, bool buildFolder) -> std::optional<port::OverGame> {
    const sys::Nesting n = sys::nesting(folder, st.Game);
    if (n == sys::Nesting::apart) return std::nullopt;
    return port::OverGame{n, std::move(folder), buildFolder};
  };
  if (auto over = check(repoDir(), true)) return over;
  for (const auto& source : m.Sources) {
    if (auto over = check(joinPath({st.Root, source.Dir}), false)) return over;
  }
  return check(joinPath({st.Root, "logs"}), false);
}

std::optional<std::shared_ptr<sys::FileLock>> App::holdBuildRoot() {
  (void)sys::makeDirs(st.Root, 0755);  // a failure shows in the build's first write
  const std::string path = port::buildLockPath(st.Root, m.Repo);
  // An earlier build of this window that still runs holds it already: the new one waits for
  // that task before it touches the folders.
  if (auto held = rootLock.lock(); held && pathKey(held->path()) == pathKey(path)) {
    return held;
  }
  auto taken = sys::FileLock::tryTake(path);
  if (!taken) {
    port::note(fmt::format("build without its root's lock: {}", taken.error().message()));
    return std::shared_ptr<sys::FileLock>{};
  }
  std::optional<sys::FileLock>& free = *taken;
  if (!free) return std::nullopt;
  auto lock = std::make_shared<sys::FileLock>(std::move(*free));
  rootLock = lock;
  return lock;
}

void App::refuseBuild(std::string sentence) {
  port::note(fmt::format("build not started: {}", sentence));
  // Said on the start screen, where the folders are shown and can be changed (Try again and
  // the build flag come from other screens).
  std::lock_guard lock{mu};
  scr = screenStart;
  msg = std::move(sentence);
}

}  // namespace recomp::app
