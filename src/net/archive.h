// Source archives: a repository at a ref, downloaded as a zip and unpacked into a folder.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::net {

struct FetchRequest {
  std::string archiveBase;                    // the code host's web address; the archive is
                                              // <base>/<repo>/archive/<ref>.zip
  std::string repo;                           // owner/name
  std::string ref;                            // a commit id, tag or branch
  std::string dest;                           // the folder to fill
  std::string tempDir;                        // where the download is kept until it is unpacked
  const std::atomic<bool>* cancel = nullptr;  // aborts the download or unpacking when set
};

// Leaves a folder that holds a ".git" folder alone; otherwise downloads the archive into an
// exclusive temporary file "recomp-*.zip" (removed again on every path) and unpacks it.
Status fetch(const FetchRequest& request);

// Unpacks the zip at `zipPath` into `dest` with its top folder dropped: folders 0755, files
// (mode & 0111) | 0644 set after writing, symbolic links skipped, every entry's data checked.
// Every entry name is checked first: if one would land outside `dest`, nothing is written.
// When `commit` is 40 hexadecimal digits and the archive's comment is a commit id, they must
// be equal (the error then names `what`). Setting `cancel` stops it before the next entry.
Status unzip(std::string_view zipPath, std::string_view dest, std::string_view commit = {},
             std::string_view what = {}, const std::atomic<bool>* cancel = nullptr);

}  // namespace recomp::net
