#include "sys/glob.h"

#include <algorithm>

#include "sys/fs.h"
#include "sys/paths.h"
#include "sys/wildcard.h"

namespace recomp::sys {
namespace {

bool isSeparator(char c) { return c == '/' || c == pathSeparator(); }

// Appends to `out` the entries of `dir` whose names match `pattern`, in byte order.
void expandIn(const std::string& dir, std::string_view pattern, std::vector<std::string>& out) {
  if (!isDir(dir)) return;
  std::vector<std::string> names;
  for (auto& entry : listDir(dir)) names.push_back(std::move(entry.name));
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (wildcardMatch(pattern, name)) out.push_back(joinPath({dir, name}));
  }
}

std::vector<std::string> expand(std::string_view pattern, int depth) {
  if (!hasWildcard(pattern)) {
    if (isDir(pattern) || fileExists(pattern)) return {std::string{pattern}};
    return {};
  }
  // Split after the last separator: the folder part (with its separator) and the last element.
  std::size_t cut = pattern.size();
  while (cut > 0 && !isSeparator(pattern[cut - 1])) --cut;
  std::string_view file = pattern.substr(cut);
  std::string_view folder = pattern.substr(0, cut);
  if (folder.size() > 1) folder.remove_suffix(1);  // the separator; a lone root one stays
  const std::string dir = folder.empty() ? std::string{"."} : std::string{folder};

  std::vector<std::string> out;
  if (!hasWildcard(dir)) {
    expandIn(dir, file, out);
    return out;
  }
  if (dir == pattern || depth > 256) return {};  // no progress: give up rather than recurse
  for (const auto& d : expand(dir, depth + 1)) expandIn(d, file, out);
  return out;
}

}  // namespace

std::vector<std::string> expandWildcard(std::string_view pattern) { return expand(pattern, 0); }

}  // namespace recomp::sys
