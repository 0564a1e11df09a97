// File-system queries and writes used across the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace recomp::sys {

// True when `path` names an existing folder (links followed); false on any error.
bool isDir(std::string_view path);

// True when `path` exists and is not a folder (links followed); false on any error.
bool fileExists(std::string_view path);

struct DirEntry {
  std::string name;
  bool isDir = false;  // the entry itself is a folder (a link is not followed)
};

// The entries of `dir` in listing order, without "." and "..". A listing error ends the list:
// what was read before it is returned (usually nothing).
std::vector<DirEntry> listDir(std::string_view dir);

// The whole file as bytes.
Result<std::string> readFile(std::string_view path);

// Creates `path` and its missing parents with permission bits `mode` (before the umask).
Status makeDirs(std::string_view path, unsigned mode = 0755);

// Replaces the file at `path` by `bytes` without ever leaving a half-written file: the bytes go
// to a temporary file in the same folder, which is then renamed over `path`. A new file gets
// permission bits `mode`; an existing file keeps its own.
Status writeFileAtomic(std::string_view path, std::string_view bytes, unsigned mode = 0644);

}  // namespace recomp::sys
