// Where a build may be made, and what is said when it may not: never over the game it is made
// from, and one build of the port per build root at a time.
#pragma once

#include <string>
#include <string_view>

#include "sys/nesting.h"

namespace recomp::port {

// A folder the build writes into that is the game folder or lies inside it.
struct OverGame {
  sys::Nesting nesting = sys::Nesting::same;  // never apart
  std::string folder;
  bool buildFolder = true;  // the build folder itself, else a further source's or the logs'
};

// The sentence that refuses the build, naming both folders.
std::string overGameSentence(const OverGame& over, std::string_view gameFolder);

// The start screen's line under the build folder: that the game folder stays as it is, or,
// when it would not, what is wrong instead.
std::string_view buildFolderNote(const OverGame* over);

// Said when another installer's build holds the build root.
inline constexpr std::string_view buildRunningElsewhere =
    "A build of this port is running in another window: let it end there, then build again.";

// The file whose lock a build holds for its whole life: <root>/<last element of repo>.lock,
// beside the build folder.
std::string buildLockPath(std::string_view root, std::string_view repo);

}  // namespace recomp::port
