// What unzip will write, worked out from the central directory before anything is written:
// every name checked, each entry's kind and mode, and the share of the work it belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "net/zip_directory.h"

namespace recomp::net {

// Eight bytes an entry: an archive may have a million of them.
struct PlannedEntry {
  std::uint32_t record = 0;  // in the directory
  std::uint16_t perm : 9 = 0;
  bool folder : 1 = false;
  bool link : 1 = false;
  std::uint8_t share = 0;

  bool isFile() const { return !folder && !link; }
};

class Plan {
 public:
  explicit Plan(std::string_view dest);

  std::vector<PlannedEntry> entries;
  std::size_t files = 0;
  // Every share's number once, the one with the most work first: workers that take them in
  // this order finish close together.
  std::vector<std::uint8_t> shares;

  // Where the entry `name` lands below the folder, its elements joined by the system's
  // separator: "" for the top folder's own entry, nothing for a name that leaves the folder.
  std::optional<std::string> relative(std::string_view name) const;

 private:
  std::string dest_, prefix_;
  bool plainJoin_;  // a plain name joined to the folder comes out as folder, separator, name
};

struct SourceName {
  std::string_view repo;  // owner/name
  std::string_view ref;   // the commit, tag or branch asked for
};

// The archive's comment must be a commit id (equal to `source.ref` when that is one) and every
// entry must lie in one top folder; otherwise the archive is "not the source archive of <repo>
// at <ref>". An entry whose name leaves `dest` is "<name>: a path outside the folder". Files
// and folders are shared out into `shares` (1 to 256) parts: a folder's files into one, those
// of a folder costing more than one part's even share into several by their names, so the
// entries of one name are always in one part.
Result<Plan> planUnpacking(const ZipDirectory& dir, std::string_view dest, SourceName source,
                           std::size_t shares);

}  // namespace recomp::net
