// What the file system itself says a path names, links followed: which file or folder it is,
// and its full path with every link resolved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recomp::sys {

// A file or folder as the system tells them apart: two paths name the same one exactly when
// their identities are equal (the device and inode; on Windows the volume and file index).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what `path` names, links followed; nothing when it does not exist or cannot
// be looked at.
std::optional<FileIdentity> fileIdentity(std::string_view path);

// The full path of what the existing `path` names, with every link (and on Windows every
// junction) resolved and `..` taken as the system takes it; on Windows in the extended form
// ("\\\\?\\C:\\…") with the names as the disk holds them. Nothing when it does not exist.
std::optional<std::string> resolvedPath(std::string_view path);

}  // namespace recomp::sys
