// The central directory of a zip archive, read once in pieces and held compactly (an archive
// may have a million entries), and each entry's data read through a reader of its own, so
// that several workers can read one archive at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "sys/file.h"

struct libdeflate_decompressor;

namespace recomp::net {

struct ZipRecord {
  std::uint64_t localOffset = 0;  // of its local header
  std::uint64_t packedSize = 0;
  std::uint64_t size = 0;  // declared, unpacked
  std::int64_t mtime = 0;  // seconds since 1970 (UTC), from the extended-timestamp field
  std::uint32_t crc = 0;
  std::uint32_t attributes = 0;  // external attributes
  std::uint32_t nameAt = 0;      // the name: nameLength bytes of ZipDirectory::names
  std::uint16_t nameLength = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint16_t dosTime = 0, dosDate = 0;
  std::uint8_t creator = 0;  // the system that made the entry ("version made by", high byte)
  bool hasMtime = false;
};

struct ZipDirectory {
  std::vector<ZipRecord> entries;  // in the central directory's order
  std::string names;
  std::string comment;

  std::string_view name(const ZipRecord& e) const {
    return {names.data() + e.nameAt, e.nameLength};
  }
};

// When the entry was last modified, in seconds since 1970 (UTC): its extended-timestamp field,
// which is UTC, else its DOS date and time, which are local time; nothing when neither is a
// real time.
std::optional<std::int64_t> modifiedTime(const ZipRecord& entry);

// Reads the directory of the zip at `path`. "zip: <what is wrong>", the archive's fault (a
// file that cannot be opened or read at all is no fault of the archive's).
Result<ZipDirectory> readZipDirectory(std::string_view path);

// One reader of an archive's entries: a handle of its own on the file.
class ZipReader {
 public:
  static Result<ZipReader> open(std::string_view path);

  // Hands the data of `entry` (named `name`, for messages) to `sink` piece by piece. Data that
  // fails its CRC, or that runs past or stops short of its declared size, is a damaged archive;
  // a failure of `sink` is passed on as it is.
  Status read(const ZipRecord& entry, std::string_view name,
              const std::function<Status(std::string_view)>& sink);

  // Entries up to this size, packed and unpacked, are inflated whole, in one call of the
  // faster inflater; larger ones stream through zlib.
  static constexpr std::uint64_t wholeLimit = 1 << 20;

 private:
  struct FreeInflater {
    void operator()(libdeflate_decompressor* d) const;
  };

  ZipReader() = default;

  // The entry inflated in one piece, handed to `sink` when it is whole and right; nothing when
  // it is not, so that the stream can say what is wrong with it. Its data starts at `dataAt` in
  // the read buffer, which holds `have` bytes of it; the rest is at `dataOffset` + `have`.
  std::optional<Status> readWhole(const ZipRecord& entry,
                                  const std::function<Status(std::string_view)>& sink,
                                  std::size_t dataAt, std::size_t have, std::uint64_t dataOffset);
  // The entry's data from `dataOffset` on, of which `read` (in the read buffer) came already.
  Status stream(const ZipRecord& entry, std::string_view name,
                const std::function<Status(std::string_view)>& sink, std::uint64_t dataOffset,
                std::string_view read);
  // `n` bytes at `offset`, or false.
  bool readExactly(std::uint64_t offset, char* out, std::size_t n);

  sys::File file_;
  std::unique_ptr<libdeflate_decompressor, FreeInflater> inflater_;
  std::vector<char> packed_, unpacked_;
};

}  // namespace recomp::net
