/*
 * Measures a path in UTF-16 units and words a warning when it is over the limit.
 */
#include "port/long_path_note.h"

#include <fmt/format.h>

#include "core/unicode.h"

namespace recomp::port {

std::size_t windowsPathLength(std::string_view path) {
  std::size_t units = 0;
  // nextCodePoint moves `pos`. From 0x10000 up a code point needs a surrogate pair, so it counts
  // 2.
  for (std::size_t pos = 0; pos < path.size();)
    units += nextCodePoint(path, pos) >= 0x10000 ? 2 : 1;
  return units;
}

std::optional<std::string> longPathNote(std::string_view deepest) {
  const std::size_t length = windowsPathLength(deepest);
  // 259 units still pass; 260 is the first length noted.
  if (length <= windowsPathLimit) return std::nullopt;
  return fmt::format(
      "Note: a path in the build folder is {} characters long; Windows holds many programs to "
      "260 unless long paths are turned on, so the setup's tools may fail on it. If the build "
      "fails, choose a build folder with a shorter path, such as C:\\recomp.\n",
      length);
}

}  // namespace recomp::port
