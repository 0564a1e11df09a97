// How much room the file system holding a folder has left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::sys {

struct DiskSpace {
  std::string drive;       // where that file system is mounted: "C:\\", "/home"
  std::uint64_t free = 0;  // bytes this user may still write there
};

// The space of the file system that `path` is on, or would be on once made: a path that does
// not exist yet is answered for its nearest existing parent. "statfs <path>: ..." when the
// system cannot tell.
Result<DiskSpace> diskSpace(std::string_view path);

}  // namespace recomp::sys
