/*
 * Finds the scripts that start a finished build: the manifest's play pattern is expanded inside
 * the build folder, and matches with an extension for this system are kept in sorted order.
 */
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
  // Lower-cased first, so that "Play.CMD" still matches ".cmd".
  const std::string ext = sys::toLower(sys::fileExtension(path));
  if constexpr (windows) {
    return std::ranges::find(windowsSet, ext) != windowsSet.end();
  } else {
    return std::ranges::find(otherSet, ext) != otherSet.end();
  }
}

}  // namespace

std::vector<std::string> launchScripts(std::string_view buildDir, std::string_view play) {
  std::vector<std::string> found;
  // Only the play pattern is a pattern: a build folder such as "x [1]" is a folder.
  for (auto& match : sys::expandWildcard(buildDir, play)) {
    if (isLaunchScript(match)) found.push_back(std::move(match));
  }
  // The result screen draws its Play buttons in list order, so sorting keeps them independent of
  // the order of the matches.
  std::sort(found.begin(), found.end());
  return found;
}

void App::findLaunchers() {
  launchers = launchScripts(repoDir(), m.Play);
}

}  // namespace recomp::app
