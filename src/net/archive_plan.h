// What unzip will write, read from the central directory before anything is written: every
// name checked, the top folder dropped, each entry's kind and mode.
#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace recomp::net {

struct PlannedEntry {
  std::uint64_t index = 0;  // in the archive
  std::uint32_t at = 0;     // the relative path: `length` bytes of Plan::names from `at`
  std::uint32_t length = 0;
  std::uint16_t perm = 0;  // the nine permission bits
  bool folder = false;
  bool link = false;
  std::uint8_t worker = 0;  // which worker writes it

  bool isFile() const { return !folder && !link; }
};

// Held compactly, since an archive may have a million entries: the relative paths (elements
// joined by the system's separator) share one buffer.
struct Plan {
  std::vector<PlannedEntry> entries;
  std::string names;
  std::size_t files = 0;

  std::string_view relative(const PlannedEntry& e) const { return {names.data() + e.at, e.length}; }
};

struct SourceName {
  std::string_view repo;  // owner/name
  std::string_view ref;   // the commit, tag or branch asked for
};

// The archive's comment must be a commit id (equal to `source.ref` when that is one) and every
// entry must lie in one top folder; otherwise the archive is "not the source archive of <repo>
// at <ref>". An entry whose name leaves `dest` is "<name>: a path outside the folder". Files
// and folders are shared out among `workers` (at most 256), a folder's files to one worker.
Result<Plan> planUnpacking(zip_t* za, std::string_view dest, SourceName source,
                           std::size_t workers);

}  // namespace recomp::net
