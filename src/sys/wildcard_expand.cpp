#include "sys/wildcard_expand.h"

#include <algorithm>

#include "core/paths.h"
#include "core/wildcard.h"
#include "sys/fs.h"

namespace recomp::sys {
namespace {

bool isSeparator(char c) {
  return c == '/' || c == pathSeparator();
}

// Appends to `out` the entries of `dir` whose names match `pattern`, in byte order.
void expandIn(const std::string& dir, std::string_view pattern, std::vector<std::string>& out) {
  if (!isDir(dir)) return;
  std::vector<std::string> names;
  for (auto& entry : listDir(dir))
    names.push_back(std::move(entry.name));
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (wildcardMatch(pattern, name)) out.push_back(joinPath({dir, name}));
  }
}

// The first `literal` bytes of `pattern` are a folder taken as written, ending where an element
// ends; only the rest can hold wildcards.
std::vector<std::string> expand(std::string_view pattern, std::size_t literal, int depth) {
  literal = std::min(literal, pattern.size());
  if (!hasWildcard(pattern.substr(literal))) {
    if (isDir(pattern) || fileExists(pattern)) return {std::string{pattern}};
    return {};
  }
  // Split after the last separator: the folder part (with its separator) and the last element.
  std::size_t cut = pattern.size();
  while (cut > 0 && !isSeparator(pattern[cut - 1]))
    --cut;
  std::string_view file = pattern.substr(cut);
  std::string_view folder = pattern.substr(0, cut);
  if (folder.size() > 1) folder.remove_suffix(1);  // the separator; a lone root one stays
  const std::string dir = folder.empty() ? std::string{"."} : std::string{folder};

  std::vector<std::string> out;
  if (folder.size() <= literal || !hasWildcard(folder.substr(literal))) {
    expandIn(dir, file, out);
    return out;
  }
  if (dir == pattern || depth > 256) return {};  // no progress: give up rather than recurse
  for (const auto& d : expand(dir, literal, depth + 1))
    expandIn(d, file, out);
  return out;
}

// How much of `joined` (a folder joined with a relative pattern) is that folder's own path: the
// longest run of whole elements that the two share, "foo/.." in the pattern having been
// resolved by the join.
std::size_t literalPart(std::string_view joined, std::string_view folder) {
  std::size_t shared = 0;
  for (std::size_t i = 0; i <= folder.size() && i <= joined.size(); ++i) {
    const bool folderEnds = i == folder.size() || isSeparator(folder[i]);
    const bool joinedEnds = i == joined.size() || isSeparator(joined[i]);
    if (folderEnds && joinedEnds) shared = i;
    if (i == folder.size() || i == joined.size() || folder[i] != joined[i]) break;
  }
  return shared;
}

}  // namespace

std::vector<std::string> expandWildcard(std::string_view pattern) {
  return expand(pattern, 0, 0);
}

std::vector<std::string> expandWildcard(std::string_view folder, std::string_view pattern) {
  const std::string base = joinPath({folder});
  const std::string joined = joinPath({folder, pattern});
  return expand(joined, literalPart(joined, base), 0);
}

}  // namespace recomp::sys
