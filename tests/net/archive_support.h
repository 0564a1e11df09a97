// Helpers of the archive tests: what a folder holds, long entry names, and archives with stored
// (uncompressed) entries whose bytes a test can corrupt.
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdint>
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

// A field of an entry's central and local headers.
enum class EntryField { crc, packedSize, size };

// Rewrites the field that the archive `bytes` declares for the entry `name` in its central and
// its local header, leaving its data as it is; false when there is no such entry.
inline bool setEntryField(std::string& bytes, std::string_view name, EntryField field,
                          std::uint32_t value) {
  const auto le16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // Where the field is in a central header; in a local header it comes two bytes earlier.
  const std::size_t central = field == EntryField::crc          ? 16
                              : field == EntryField::packedSize ? 20
                                                                : 24;
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    if (at + 46 > bytes.size()) return false;
    if (std::string_view{bytes}.substr(at + 46, le16(at + 28)) != name) continue;
    const std::size_t local = le16(at + 42) | le16(at + 44) << 16;
    put32(at + central, value);
    put32(local + central - 2, value);
    return true;
  }
  return false;
}

// Rewrites the unpacked size that the archive declares for the entry `name`.
inline bool setDeclaredSize(std::string& bytes, std::string_view name, std::uint32_t size) {
  return setEntryField(bytes, name, EntryField::size, size);
}

}  // namespace recomp::test
