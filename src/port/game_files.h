// Whether a folder holds the game, from the manifest's list of required files.
#pragma once

#include <string>
#include <string_view>

#include "port/manifest.h"

namespace recomp::port {

// Whether `dir` satisfies one entry of Files: one of its "|" alternatives, a plain name that
// exists or a wildcard pattern that matches a file name directly inside `dir`, ignoring case.
bool hasFile(std::string_view dir, std::string_view entry);

// Whether `dir` satisfies every entry of `game.Files`; false for "" without touching the disk.
bool isGameFolder(const gameInfo& game, std::string_view dir);

// `game.Files` as a phrase for messages: "A.EXE or B.EXE and DATA?.PAK".
std::string gameFilesText(const gameInfo& game);

}  // namespace recomp::port
