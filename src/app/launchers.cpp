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

// The part of the last element from its last "." on; "" when it has none.
std::string_view extension(std::string_view path) {
  const auto lastElement = path.find_last_of(windows ? "/\\" : "/");
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos ||
      (lastElement != std::string_view::npos && dot < lastElement)) {
    return {};
  }
  return path.substr(dot);
}

bool isLaunchScript(std::string_view path) {
  constexpr std::array<std::string_view, 3> windowsSet{".cmd", ".lnk", ".bat"};
  constexpr std::array<std::string_view, 2> otherSet{".sh", ".command"};
  const std::string ext = sys::toLower(extension(path));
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
