// The tree of files and folders: what it holds, and the writes that change it. A path holding
// a NUL character names nothing. Errors read "<operation> <path>: <the system's text>", such as
// "open /x/y: No such file or directory".
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "sys/fs.h"

namespace recomp::sys {

// True when `path` names an existing folder (links followed); false on any error.
bool isDir(std::string_view path);

// True when `path` exists and is not a folder (links followed); false on any error.
bool fileExists(std::string_view path);

// The size in bytes of the file at `path` (links followed); nothing when it is no file or
// cannot be read.
std::optional<std::uint64_t> fileSize(std::string_view path);

struct DirEntry {
  std::string name;
  bool isDir = false;  // the entry itself is a folder (a link is not followed)
};

// The entries of `dir` in listing order, without "." and "..". A listing error ends the list:
// what was read before it is returned (usually nothing).
std::vector<DirEntry> listDir(std::string_view dir);

// The whole file as bytes; "open <path>: ..." or "read <path>: ..." on failure. A file of more
// than `most` bytes is a failure too, found without reading much more than `most` of it.
Result<std::string> readFile(std::string_view path,
                             std::uint64_t most = std::numeric_limits<std::uint64_t>::max());

// Creates `path` and its missing parents with permission bits `mode` (before the umask); an
// existing folder is success, an existing file is an error.
Status makeDirs(std::string_view path, unsigned mode = 0755);

// Replaces the file at `path` by `bytes` without ever leaving a half-written file: the bytes go
// to a temporary file in the same folder, which is then renamed over `path`. A new file gets
// permission bits `mode` (before the umask); an existing file keeps its own. A link is followed
// and its target replaced. The temporary file, created exclusively, is flushed to disk before
// the rename and removed on every failure.
Status writeFileAtomic(std::string_view path, std::string_view bytes, unsigned mode = 0644);

// Gives `path` the permission bits `mode` (on Windows only the owner's write bit counts: without
// it the file is read-only).
Status setMode(std::string_view path, unsigned mode);

// Removes the file at `path`; false when it could not be removed.
bool removeFile(std::string_view path);

// Gives the file `from` the name `to` in one step, replacing a file of that name; both lie on
// one file system. "rename <from> <to>: ..." on failure.
Status renameFile(std::string_view from, std::string_view to);

}  // namespace recomp::sys
