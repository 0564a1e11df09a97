// The launch scripts that a finished build left, and their button labels.
#include "port/launch_scripts.h"

#include <algorithm>
#include <array>

#include "core/paths.h"
#include "core/text.h"
#include "core/unicode.h"
#include "port/build_info.h"
#include "sys/wildcard_expand.h"

namespace recomp::port {
namespace {

bool isLaunchScript(std::string_view path) {
  constexpr std::array<std::string_view, 3> windowsSet{".cmd", ".lnk", ".bat"};
  constexpr std::array<std::string_view, 2> otherSet{".sh", ".command"};
  const std::string ext = toLower(fileExtension(path));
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
  std::sort(found.begin(), found.end());
  return found;
}

std::string playLabel(std::string_view path) {
  std::string_view name = fileName(path);
  name.remove_suffix(fileExtension(name).size());
  constexpr std::string_view mark = "(recomp)";
  if (name.ends_with(mark)) name.remove_suffix(mark.size());
  return "Play " + std::string{trimSpace(name)};
}

std::string scriptFolder(std::string_view path) {
  const std::string_view folder = path.substr(0, path.size() - fileName(path).size());
  return folder.empty() ? "." : cleanPath(folder);
}

}  // namespace recomp::port
