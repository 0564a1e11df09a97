// Builds zip archives for tests with libzip: entries with chosen names, data and modes.
#pragma once

#include <zip.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace recomp::test {

struct ZipEntry {
  std::string name;
  std::string data;
  unsigned mode = 0100644;       // st_mode: type and permission bits (0120777 for a link)
  std::int64_t dosTime = 0;      // when set, the modification time as a DOS time (local, 2 s steps)
  std::int64_t utcTime = 0;      // when set, also an extended-timestamp field with this UTC time
  std::uint16_t localExtra = 0;  // when set, a field of this many bytes in its local header only
  bool stored = false;           // kept as it is, not deflated
};

// The commit that a source archive names in its comment unless a test says otherwise.
inline const std::string archiveCommit = "0123456789abcdef0123456789abcdef01234567";

// Writes the archive to `path`; `comment` becomes the archive's comment ("" writes none).
// Returns false when libzip refuses something.
inline bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries,
                     const std::string& comment = archiveCommit) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za == nullptr) return false;
  bool ok = true;
  for (const auto& e : entries) {
    zip_int64_t index = -1;
    if (!e.name.empty() && e.name.back() == '/') {
      index = zip_dir_add(za, e.name.substr(0, e.name.size() - 1).c_str(), ZIP_FL_ENC_RAW);
    } else {
      zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
      index = src ? zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) : -1;
      if (index < 0 && src) zip_source_free(src);
    }
    if (index >= 0 && e.dosTime != 0 &&
        zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), static_cast<time_t>(e.dosTime),
                           0) != 0) {
      ok = false;
    }
    if (index >= 0 && e.utcTime != 0) {
      // Flags (bit 0: the modification time follows), then the time, little-endian.
      const auto t = static_cast<std::uint32_t>(e.utcTime);
      const zip_uint8_t field[5] = {
          1, static_cast<zip_uint8_t>(t), static_cast<zip_uint8_t>(t >> 8),
          static_cast<zip_uint8_t>(t >> 16), static_cast<zip_uint8_t>(t >> 24)};
      if (zip_file_extra_field_set(za, static_cast<zip_uint64_t>(index), 0x5455,
                                   ZIP_EXTRA_FIELD_NEW, field, sizeof field,
                                   ZIP_FL_LOCAL | ZIP_FL_CENTRAL) != 0) {
        ok = false;
      }
    }
    if (index >= 0 && e.localExtra != 0) {
      const std::vector<zip_uint8_t> field(e.localExtra, 0x5a);
      if (zip_file_extra_field_set(za, static_cast<zip_uint64_t>(index), 0x7e7e,
                                   ZIP_EXTRA_FIELD_NEW, field.data(), e.localExtra,
                                   ZIP_FL_LOCAL) != 0) {
        ok = false;
      }
    }
    if (index >= 0 && e.stored &&
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
      ok = false;
    }
    if (index < 0 ||
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(e.mode) << 16) != 0) {
      ok = false;
    }
  }
  if (!comment.empty()) {
    zip_set_archive_comment(za, comment.data(), static_cast<zip_uint16_t>(comment.size()));
  }
  if (zip_close(za) != 0) {
    zip_discard(za);
    return false;
  }
  return ok;
}

// The archive's bytes, for a server to send.
inline std::string zipBytes(const std::string& scratchPath, const std::vector<ZipEntry>& entries,
                            const std::string& comment = archiveCommit) {
  if (!writeZip(scratchPath, entries, comment)) return {};
  std::ifstream in(scratchPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace recomp::test
