// Helpers of the archive tests: what a folder holds, long entry names, and archives with stored
// (uncompressed) entries whose bytes a test can corrupt.
#pragma once

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace recomp::test {

// Unix modes as zip entries carry them: type bits and permissions.
inline constexpr unsigned fileMode = 0100644;
inline constexpr unsigned folderMode = 040755;
inline constexpr unsigned linkMode = 0120777;

// Every path under `root`, relative, '/'-separated, folders with a trailing '/', sorted.
// Links are listed as they are, never followed.
inline std::vector<std::string> tree(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!std::filesystem::exists(root, ec)) return out;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::string name = it->path().lexically_relative(root).generic_string();
    if (it->is_directory() && !it->is_symlink()) name += '/';
    out.push_back(std::move(name));
  }
  std::ranges::sort(out);
  return out;
}

// `part` written `times` times in a row.
inline std::string repeat(std::string_view part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += part;
  return out;
}

// Rewrites the archive at `path` with every entry stored, so an entry's data appears in the
// file as it is.
inline bool storeEntries(const std::string& path) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), 0, &error);
  if (za == nullptr) return false;
  bool ok = true;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0) != 0) {
      ok = false;
    }
  }
  if (zip_close(za) != 0) {
    zip_discard(za);
    return false;
  }
  return ok;
}

}  // namespace recomp::test
