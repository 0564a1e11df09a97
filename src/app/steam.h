// The Steam libraries on this computer, for the installed-copy search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace recomp::app {

// The library folders named in the text of a libraryfolders.vdf file: the value of every
// "path" key, at any depth, followed by white space and a quoted non-empty value, with doubled
// backslashes made single. In the order they stand.
std::vector<std::string> vdfLibraryPaths(std::string_view text);

// The Steam installations to look at, in order: the two registry values, the usual Windows
// folder, then the platform's own places (Steam for Linux's under the home folder).
std::vector<std::string> steamRoots();

// The Steam roots that only this platform has; none on Windows.
std::vector<std::string> platformSteamRoots();

// Every root that is an existing folder, each followed by the libraries that its list file
// names (unchecked). Repeats are kept.
std::vector<std::string> steamLibrariesIn(const std::vector<std::string>& roots);

}  // namespace recomp::app
