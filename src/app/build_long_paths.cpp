/*
 * Walks each source folder for its longest path and returns the first note that path gives rise
 * to, or nothing where the system has no 260-character limit.
 */
#include "app/build_long_paths.h"

#include <vector>

#include "core/paths.h"
#include "port/long_path_note.h"
#include "sys/fs.h"
#include "sys/long_paths.h"

namespace recomp::app {
namespace {

// The longest path under `root`, or the first one found past the limit. Links are not followed.
std::string deepestPath(const std::string& root) {
  std::string deepest = root;
  std::size_t deepestLength = port::windowsPathLength(root);
  std::vector<std::string> folders{root};
  // The limit is tested between folders only: the folder being listed is finished first, so a
  // longer sibling can still replace the first path past the limit.
  while (!folders.empty() && deepestLength <= port::windowsPathLimit) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    for (const sys::DirEntry& entry : sys::listDir(folder)) {
      std::string path = joinPath({folder, entry.name});
      if (const std::size_t length = port::windowsPathLength(path); length > deepestLength) {
        deepestLength = length;
        // Copied, not moved: a directory's path is still needed below for the stack.
        deepest = path;
      }
      if (entry.isDir) folders.push_back(std::move(path));
    }
  }
  return deepest;
}

}  // namespace

std::optional<std::string> longPathNotice(std::span<const std::string> folders) {
  if (!sys::pathsLimitedTo260()) return std::nullopt;
  for (const std::string& folder : folders) {
    if (auto note = port::longPathNote(deepestPath(folder))) return note;
  }
  return std::nullopt;
}

}  // namespace recomp::app
