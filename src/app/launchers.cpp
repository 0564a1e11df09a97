#include <algorithm>
#include <array>
#include <string_view>

#include "app/app.h"
#include "app/build_info.h"
#include "sys/glob.h"
#include "sys/paths.h"
#include "sys/unicode.h"

namespace recomp::app {
namespace {

bool isLaunchScript(std::string_view path) {
  constexpr std::array<std::string_view, 3> windowsSet{".cmd", ".lnk", ".bat"};
  constexpr std::array<std::string_view, 2> otherSet{".sh", ".command"};
  const std::string ext = sys::toLower(sys::fileExtension(path));
  if constexpr (windows) {
    return std::ranges::find(windowsSet, ext) != windowsSet.end();
  } else {
    return std::ranges::find(otherSet, ext) != otherSet.end();
  }
}

}  // namespace

void App::findLaunchers() {
  launchers.clear();
  // The whole joined path is the pattern, as the port's play pattern expects.
  for (auto& match : sys::expandWildcard(sys::joinPath({repoDir(), m.Play}))) {
    if (isLaunchScript(match)) launchers.push_back(std::move(match));
  }
  std::sort(launchers.begin(), launchers.end());
}

}  // namespace recomp::app
