#include "port/build_place.h"

#include <fmt/format.h>

#include "core/paths.h"

namespace recomp::port {

std::string overGameSentence(const OverGame& over, std::string_view gameFolder) {
  // Kept short: the message line is one line, and the folders are what must show.
  constexpr std::string_view choose = "choose another place to build it.";
  const std::string_view relation = over.nesting == sys::Nesting::same ? "is" : "lies inside";
  if (!over.buildFolder) {
    return fmt::format("The folder {}, which the build writes into, {} the game folder {}: {}",
                       over.folder, relation, gameFolder, choose);
  }
  // The usual case: the build root is the folder that holds the game's own folder.
  if (over.nesting == sys::Nesting::same && pathKey(over.folder) == pathKey(gameFolder)) {
    return fmt::format("The build folder is the game folder, {}: {}", gameFolder, choose);
  }
  return fmt::format("The build folder {} {} the game folder {}: {}", over.folder, relation,
                     gameFolder, choose);
}

std::string_view buildFolderNote(const OverGame* over) {
  if (over == nullptr) return "The build stays here; your game folder is not changed.";
  if (!over->buildFolder)
    return "Building here writes into your game folder: choose another place.";
  if (over->nesting == sys::Nesting::same) {
    return "This is your game folder: choose another place to build it.";
  }
  return "This lies inside your game folder: choose another place to build it.";
}

std::string buildLockPath(std::string_view root, std::string_view repo) {
  return joinPath({root, lastSlashElement(repo) + ".lock"});
}

}  // namespace recomp::port
