// The installed game found through the registry and the Steam libraries.
#include "port/game_search.h"

#include "core/paths.h"
#include "core/text.h"
#include "port/game_files.h"
#include "port/steam_roots.h"
#include "sys/fs.h"
#include "sys/registry.h"

namespace recomp::port {
namespace {

// Skips the second backslash of each pair; a lone one stays, so three in a row become two.
std::string undoubleBackslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
  }
  return out;
}

}  // namespace

// Searches for the key's text instead of parsing the file's nesting, which is why depth does not
// matter. `from` moves past each match, so paths come out in file order.
std::vector<std::string> vdfLibraryPaths(std::string_view text) {
  constexpr std::string_view key = "\"path\"";
  std::vector<std::string> paths;
  std::size_t from = 0;
  for (std::size_t start; (start = text.find(key, from)) != std::string_view::npos;) {
    const std::size_t afterKey = start + key.size();
    std::size_t quote = afterKey;
    while (quote < text.size() && isPatternSpace(text[quote]))
      ++quote;
    // At least one white-space character must part key and value: `"path""x"` is no match.
    const bool opens = quote > afterKey && quote < text.size() && text[quote] == '"';
    const std::size_t close = opens ? text.find('"', quote + 1) : std::string_view::npos;
    if (close == std::string_view::npos || close == quote + 1) {
      from = start + 1;  // no match here; one may start inside this one
      continue;
    }
    paths.push_back(undoubleBackslashes(text.substr(quote + 1, close - quote - 1)));
    from = close + 1;
  }
  return paths;
}

std::vector<std::string> steamRoots() {
  // A registry value that comes back empty stays in the list; `steamLibrariesIn` drops it.
  std::vector<std::string> roots{
      sys::regValue("HKCU\\Software\\Valve\\Steam\\SteamPath"),
      sys::regValue("HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam\\InstallPath"),
      "C:\\Program Files (x86)\\Steam",
  };
  for (std::string& root : platformSteamRoots())
    roots.push_back(std::move(root));
  return roots;
}

std::vector<std::string> steamLibrariesIn(const std::vector<std::string>& roots) {
  std::vector<std::string> libraries;
  for (const std::string& root : roots) {
    if (root.empty() || !sys::isDir(root)) continue;
    // The root is a library itself and goes in before its list is read, so it counts even when
    // that file cannot be read.
    libraries.push_back(root);
    const auto list = sys::readFile(joinPath({root, "steamapps", "libraryfolders.vdf"}));
    if (!list) continue;
    for (std::string& path : vdfLibraryPaths(*list))
      libraries.push_back(std::move(path));
  }
  return libraries;
}

std::vector<std::string> steamLibraries() {
  return steamLibrariesIn(steamRoots());
}

std::pair<std::string, std::string> findGameFolder(const gameInfo& game) {
  for (const std::string& path : game.Registry) {
    std::string folder = sys::regValue(path);
    while (!folder.empty() && folder.back() == '\\')
      folder.pop_back();
    // An empty registry value is refused by `isGameFolder`, and the next path is tried. The first
    // folder that holds the game wins, so the order of `game.Registry` matters.
    if (isGameFolder(game, folder)) return {std::move(folder), "Found on this computer"};
  }
  if (!game.Steam.empty()) {
    for (const std::string& library : steamLibraries()) {
      // Library paths taken from the list files have not been checked so far; the game's required
      // files decide here.
      std::string folder = joinPath({library, "steamapps", "common", game.Steam});
      if (isGameFolder(game, folder)) return {std::move(folder), "Found in your Steam library"};
    }
  }
  return {};
}

}  // namespace recomp::port
