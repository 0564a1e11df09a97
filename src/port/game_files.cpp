// Whether a folder holds the game, from the manifest's list of required files.
#include "port/game_files.h"

#include <set>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/unicode.h"
#include "core/wildcard.h"
#include "sys/fs.h"

namespace recomp::port {
namespace {

// The pieces between "|" characters, empty ones included.
std::vector<std::string_view> alternatives(std::string_view entry) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t bar = entry.find('|');
    pieces.push_back(entry.substr(0, bar));
    if (bar == std::string_view::npos) return pieces;
    entry.remove_prefix(bar + 1);
  }
}

// A pattern is matched, ignoring case, against the names directly inside `dir`; folders never
// count.
bool hasMatchingFile(std::string_view dir, std::string_view pattern) {
  const auto compiled = WildcardPattern::parse(toLower(pattern));
  if (!compiled) return false;
  for (const sys::DirEntry& entry : sys::listDir(dir)) {
    if (!entry.isDir && compiled->matches(toLower(entry.name))) return true;
  }
  return false;
}

bool hasAlternative(std::string_view dir, std::string_view alternative) {
  if (!hasWildcard(alternative)) return sys::fileExists(joinPath({dir, alternative}));
  return hasMatchingFile(dir, alternative);
}

}  // namespace

bool hasFile(std::string_view dir, std::string_view entry) {
  for (std::string_view alternative : alternatives(entry)) {
    if (hasAlternative(dir, alternative)) return true;
  }
  return false;
}

bool isGameFolder(const gameInfo& game, std::string_view dir) {
  if (dir.empty()) return false;
  for (const std::string& entry : game.Files) {
    if (!hasFile(dir, entry)) return false;
  }
  return true;
}

std::string gameFilesText(const gameInfo& game) {
  std::string text;
  for (const std::string& entry : game.Files) {
    if (&entry != &game.Files.front()) text += " and ";
    std::set<std::string> seen;  // lower-cased, within this entry only
    bool first = true;
    for (std::string_view piece : alternatives(entry)) {
      if (!seen.insert(toLower(piece)).second) continue;
      if (!first) text += " or ";
      text += piece;
      first = false;
    }
  }
  return text;
}

}  // namespace recomp::port
