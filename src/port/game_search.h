// The installed game: found through the registry, then the Steam libraries on this computer.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "port/manifest.h"

namespace recomp::port {

// The game folder and how it was found ("Found on this computer", "Found in your Steam
// library"): each registry value of `game.Registry` in order, trailing backslashes removed,
// then `game.Steam` under each Steam library. Two empty texts when nothing holds the game.
std::pair<std::string, std::string> findGameFolder(const gameInfo& game);

// The Steam library folders, in discovery order, repeats kept.
std::vector<std::string> steamLibraries();

// The library folders named in the text of a libraryfolders.vdf file: the value of every
// "path" key, at any depth, followed by white space and a quoted non-empty value, with doubled
// backslashes made single. In the order they stand.
std::vector<std::string> vdfLibraryPaths(std::string_view text);

// The Steam installations to look at, in order: the two registry values, the usual Windows
// folder, then the platform's own places (Steam for Linux's under the home folder).
std::vector<std::string> steamRoots();

// Every root that is an existing folder, each followed by the libraries that its list file
// names (unchecked). Repeats are kept.
std::vector<std::string> steamLibrariesIn(const std::vector<std::string>& roots);

}  // namespace recomp::port
