/*
 * Lists a zip archive's entries from its central directory and unpacks single entries, checking
 * size and CRC. readZipDirectory finds the end record at the file's tail, follows it to the
 * directory and turns each record into a ZipRecord whose name lies in one shared string.
 * ZipReader::read takes such a record, finds the data behind the local header and unpacks it in
 * one go when it is small and deflated, else as a stream. Both ways use the reader's two buffers,
 * so a view given to a sink lasts only for that call.
 */
#include "net/zip_directory.h"

#include <fmt/format.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <limits>

#include "sys/clock.h"
#include "sys/file.h"

namespace recomp::net {
namespace {

// Each signature is the number le32 gives for its four bytes: a local header starts with 50 4b 03
// 04, "PK" and two more, and reads as 0x04034b50.
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t end64Signature = 0x06064b50;
constexpr std::uint32_t end64LocatorSignature = 0x07064b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
// These sizes cover the fixed parts only; names, extra fields and comments follow them.
constexpr std::size_t endSize = 22, end64LocatorSize = 20, end64Size = 56;
constexpr std::size_t centralSize = 46, localSize = 30;
// The comment's length is a 16-bit field, so the end record starts within the last 22 + 65535 =
// 65557 bytes.
constexpr std::size_t maxComment = 0xffff;
constexpr std::uint16_t zip64Field = 0x0001, timestampField = 0x5455;
constexpr std::uint16_t methodStored = 0, methodDeflated = 8;
constexpr std::uint16_t flagEncrypted = 0x0001;
// The central directory is read this much at a time.
constexpr std::size_t directoryPiece = 1 << 20;
constexpr std::size_t dataPiece = 1 << 16;
// Room for a local extra field beyond the central record's name, so that the first read of an
// entry mostly holds its whole header: the extended timestamp and Unix fields take 9 and 11.
constexpr std::size_t localExtraRoom = 64;

// Going through unsigned char matters where char is signed: a byte of 0xff would otherwise widen
// to -1 and set every higher bit.
std::uint16_t le16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                    static_cast<unsigned char>(p[1]) << 8);
}
std::uint32_t le32(const char* p) {
  return static_cast<std::uint32_t>(le16(p)) | static_cast<std::uint32_t>(le16(p + 2)) << 16;
}
std::uint64_t le64(const char* p) {
  return static_cast<std::uint64_t>(le32(p)) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
}

std::unexpected<Error> damaged(std::string_view what) {
  return fail(fmt::format("zip: {}", what), Fault::source);
}

// The one place where the archive's path is handed to the system.
std::filesystem::path systemPath(std::string_view path) {
  // A u8string is taken as UTF-8 on every system; a plain narrow string would be read in the code
  // page on Windows.
  return std::filesystem::path{std::u8string{path.begin(), path.end()}};
}

Result<std::ifstream> openFile(std::string_view path) {
  std::ifstream in{systemPath(path), std::ios::binary};
  if (!in) return fail(fmt::format("zip: cannot open {}", path));
  return in;
}

std::unexpected<Error> damagedEntry(std::string_view name, std::string_view what) {
  return fail(fmt::format("{}: damaged archive: {}", name, what), Fault::source);
}

// Reads `n` bytes at `offset`; false when the file has fewer.
bool readAt(std::ifstream& in, std::uint64_t offset, char* out, std::size_t n) {
  // An earlier read that met the end of the file leaves the stream failed, and the next read would
  // then fail whatever its offset.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(out, static_cast<std::streamsize>(n));
  return in.gcount() == static_cast<std::streamsize>(n);
}

// The fields that ZIP64 and the extended timestamp add to a central record.
bool readExtra(std::string_view extra, ZipRecord& r, bool size64, bool packed64, bool offset64) {
  // Each field is a 2-byte id, a 2-byte length and that many bytes. A rest of fewer than four
  // bytes cannot hold a field and is passed over.
  while (extra.size() >= 4) {
    const std::uint16_t id = le16(extra.data());
    const std::uint16_t length = le16(extra.data() + 2);
    if (extra.size() - 4 < length) return false;
    std::string_view field = extra.substr(4, length);
    if (id == zip64Field) {
      const auto take = [&](std::uint64_t& v) {
        if (field.size() < 8) return false;
        v = le64(field.data());
        field.remove_prefix(8);
        return true;
      };
      // The ZIP64 field holds 8-byte values only for those that did not fit the record, in this
      // order. When only the offset is missing, the first eight bytes are the offset, not the
      // size.
      if (size64 && !take(r.size)) return false;
      if (packed64 && !take(r.packedSize)) return false;
      if (offset64 && !take(r.localOffset)) return false;
      // Cleared to mark them as found: a second ZIP64 field changes nothing, and the final return
      // fails if a value is still awaited.
      size64 = packed64 = offset64 = false;
    } else if (id == timestampField && field.size() >= 5 && (field[0] & 1)) {
      // The lowest flag bit, tested above, says that a modification time follows. It is signed, so
      // times before 1970 come out negative.
      r.mtime = static_cast<std::int32_t>(le32(field.data() + 1));
      r.hasMtime = true;
    }
    extra.remove_prefix(4 + length);
  }
  return !size64 && !packed64 && !offset64;
}

}  // namespace

std::optional<std::int64_t> modifiedTime(const ZipRecord& entry) {
  if (entry.hasMtime) return entry.mtime;
  const int year = 1980 + (entry.dosDate >> 9), month = (entry.dosDate >> 5) & 15,
            day = entry.dosDate & 31;
  // Seconds are stored halved: 0x6daf is hour 13, minute 45 and 15 * 2 = 30 seconds.
  const int hour = entry.dosTime >> 11, minute = (entry.dosTime >> 5) & 63,
            second = (entry.dosTime & 31) * 2;
  // An all-zero date has month 0 and gives nothing. The seconds field can hold 30 or 31, which
  // would mean 60 or 62, and those are turned down too.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // The zone's offset where that local time falls: asked at a first guess, then again at the
  // answer, so a time near a change of offset lands on the right side. localTime reads the
  // zone once, not per entry.
  const long long local = sys::civilSeconds(year, month, day, hour, minute, second);
  const long long guess = local - sys::localTime(static_cast<std::time_t>(local)).offsetSeconds;
  return local - sys::localTime(static_cast<std::time_t>(guess)).offsetSeconds;
}

Result<ZipDirectory> readZipDirectory(std::string_view path) {
  auto opened = openFile(path);
  if (!opened) return std::unexpected(opened.error());
  std::ifstream& in = *opened;
  in.seekg(0, std::ios::end);
  // tellg gives -1 when it fails; taken as 0, that ends in the error below rather than in a huge
  // unsigned size.
  const auto fileSize = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
  if (fileSize < endSize) return damaged("not a zip archive");

  // The end record: the last one whose comment reaches the end of the file.
  const std::size_t tailSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, endSize + maxComment));
  std::string tail(tailSize, '\0');
  if (!readAt(in, fileSize - tailSize, tail.data(), tailSize))
    return damaged("cannot read the archive");
  std::size_t end = std::string::npos;
  // Runs from the last place a whole end record fits down to 0, testing before it decrements so
  // that the unsigned index never wraps. The file size check above keeps the start value from
  // wrapping.
  for (std::size_t at = tailSize - endSize + 1; at-- > 0;) {
    // The length test rules out a signature that merely occurs inside a comment. In a tail of 1000
    // bytes with a 10-byte comment the record is at 968, as 968 + 22 + 10 = 1000.
    if (le32(tail.data() + at) == endSignature &&
        at + endSize + le16(tail.data() + at + 20) == tailSize) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return damaged("not a zip archive");
  const char* e = tail.data() + end;
  std::uint64_t count = le16(e + 10);
  std::uint64_t directorySize = le32(e + 12);
  std::uint64_t directoryOffset = le32(e + 16);
  ZipDirectory dir;
  dir.comment = tail.substr(end + endSize);
  // From a position in the tail to one in the file.
  const std::uint64_t endOffset = fileSize - tailSize + end;
  if ((count == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff) &&
      endOffset >= end64LocatorSize) {
    // The locator sits directly before the end record. Without its signature the values already
    // read stand, since a plain archive may really have 65535 entries.
    std::array<char, end64LocatorSize> locator{};
    if (readAt(in, endOffset - end64LocatorSize, locator.data(), locator.size()) &&
        le32(locator.data()) == end64LocatorSignature) {
      std::array<char, end64Size> end64{};
      const std::uint64_t at = le64(locator.data() + 8);
      if (at > fileSize - end64Size || !readAt(in, at, end64.data(), end64.size()) ||
          le32(end64.data()) != end64Signature) {
        return damaged("the ZIP64 end record is damaged");
      }
      count = le64(end64.data() + 32);
      directorySize = le64(end64.data() + 40);
      directoryOffset = le64(end64.data() + 48);
    }
  }
  // Written as a subtraction because the sum of two 64-bit values from the file could wrap and
  // pass.
  if (directoryOffset > fileSize || directorySize > fileSize - directoryOffset) {
    return damaged("the central directory lies outside the file");
  }
  // A record takes at least centralSize bytes, so no more entries than that can be reserved.
  const std::uint64_t records = std::min(count, directorySize / centralSize);
  // A directory of 4600 bytes reserves 100 records at most, however many the end record claims.
  dir.entries.reserve(static_cast<std::size_t>(records));
  // The names take what the records leave of the directory, at most: reserved at once, so the
  // buffer never holds a doubled copy of a million names.
  dir.names.reserve(static_cast<std::size_t>(directorySize - records * centralSize));

  // The records, read a piece at a time; a record that crosses a piece's end starts the next.
  std::string piece;
  std::uint64_t pieceAt = directoryOffset;  // the file offset of piece[0]
  std::size_t at = 0;
  // Makes `n` bytes available from `at`, refilling from the current record's start when the piece
  // holds fewer. A refill moves `at` to 0 and may move the buffer, so pointers into `piece` do not
  // outlive a call. Because `at` only advances over bytes already confirmed here, `left` cannot
  // wrap.
  const auto have = [&](std::size_t n) -> bool {
    if (piece.size() - at >= n) return true;
    const std::uint64_t from = pieceAt + at;
    const std::uint64_t left = directoryOffset + directorySize - from;
    if (left < n) return false;
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, std::max(n, directoryPiece)));
    piece.resize(size);
    if (!readAt(in, from, piece.data(), size)) return false;
    pieceAt = from;
    at = 0;
    return true;
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    // The count is binding: a directory with fewer records than announced is an error, not a
    // shorter list.
    if (!have(centralSize) || le32(piece.data() + at) != centralSignature) {
      return damaged("the central directory is damaged");
    }
    const char* c = piece.data() + at;
    const std::size_t nameLength = le16(c + 28), extraLength = le16(c + 30),
                      commentLength = le16(c + 32);
    if (!have(centralSize + nameLength + extraLength + commentLength)) {
      return damaged("the central directory is damaged");
    }
    // Taken again because the call above may have refilled the piece.
    c = piece.data() + at;
    ZipRecord r;
    r.creator = static_cast<std::uint8_t>(le16(c + 4) >> 8);
    r.flags = le16(c + 8);
    r.method = le16(c + 10);
    r.dosTime = le16(c + 12);
    r.dosDate = le16(c + 14);
    r.crc = le32(c + 16);
    r.packedSize = le32(c + 20);
    r.size = le32(c + 24);
    r.attributes = le32(c + 38);
    r.localOffset = le32(c + 42);
    const std::string_view extra{c + centralSize + nameLength, extraLength};
    // The three comparisons are made before the call, so they see the record's 32-bit values even
    // though readExtra then overwrites them.
    if (!readExtra(extra, r, r.size == 0xffffffff, r.packedSize == 0xffffffff,
                   r.localOffset == 0xffffffff)) {
      return damaged("the central directory is damaged");
    }
    // Names are found by a 32-bit position in the shared string, so its length has to stay within
    // that range.
    if (dir.names.size() > std::numeric_limits<std::uint32_t>::max() - nameLength) {
      return damaged("too many names");
    }
    r.nameAt = static_cast<std::uint32_t>(dir.names.size());
    r.nameLength = static_cast<std::uint16_t>(nameLength);
    dir.names.append(c + centralSize, nameLength);
    dir.entries.push_back(r);
    at += centralSize + nameLength + extraLength + commentLength;
  }
  return dir;
}

void ZipReader::FreeInflater::operator()(libdeflate_decompressor* d) const {
  libdeflate_free_decompressor(d);
}

Result<ZipReader> ZipReader::open(std::string_view path) {
  auto file = sys::File::openRead(path);
  if (!file) return fail(fmt::format("zip: cannot open {}", path));
  ZipReader r;
  r.file_ = std::move(*file);
  // One decompressor serves every entry this reader unpacks, as setting one up costs memory and
  // time.
  r.inflater_.reset(libdeflate_alloc_decompressor());
  if (!r.inflater_) return fail("zip: no memory to inflate");
  return r;
}

// A read that fails and one that comes up short both give false.
bool ZipReader::readExactly(std::uint64_t offset, char* out, std::size_t n) {
  const auto got = file_.readAt(offset, {out, n});
  return got && *got == n;
}

// Sends the entry's unpacked bytes to `sink` and returns the sink's own error unchanged. A
// streamed entry reaches the sink before its size and CRC are fully checked, so what the sink got
// counts only once this returns success.
Status ZipReader::read(const ZipRecord& entry, std::string_view name,
                       const std::function<Status(std::string_view)>& sink) {
  const auto bad = [&](std::string_view what) { return damagedEntry(name, what); };
  if (entry.flags & flagEncrypted) return bad("the entry is encrypted");
  if (entry.method != methodStored && entry.method != methodDeflated) {
    return bad(fmt::format("compression method {} is not supported", entry.method));
  }
  // Both sizes are bounded because both buffers have to hold the entire entry. Stored entries need
  // no inflating and are streamed.
  const bool whole =
      entry.method == methodDeflated && entry.size <= wholeLimit && entry.packedSize <= wholeLimit;
  // The local header, its name and extra field (most often as long as the central record's
  // name and a little more) and the data, or its first piece, come in one read.
  const std::size_t head = localSize + entry.nameLength + localExtraRoom;
  // For a 20-byte name and a stored entry of 1 MiB this is 30 + 20 + 64 + 65536 = 65650 bytes. For
  // a small entry it can run on into whatever follows the data, or past the end of the file, so a
  // short read is not yet an error.
  const std::size_t asked =
      head + static_cast<std::size_t>(std::min<std::uint64_t>(
                 entry.packedSize, whole ? wholeLimit : std::uint64_t{dataPiece}));
  // Never shrinks, and holds at least one piece because stream refills it from the front.
  packed_.resize(std::max({packed_.size(), asked, dataPiece}));
  const auto got = file_.readAt(entry.localOffset, {packed_.data(), asked});
  const std::size_t n = got ? *got : 0;
  if (n < localSize || le32(packed_.data()) != localSignature) {
    return bad("its local header is missing");
  }
  // The lengths come from the local header, since its extra field may differ from the central
  // record's: with a 20-byte name and 9 extra bytes the data starts at 30 + 20 + 9 = 59.
  const std::size_t dataAt = localSize + le16(packed_.data() + 26) + le16(packed_.data() + 28);
  // Fewer bytes than asked means that the file ended inside the header. If all came, the header is
  // just longer than the room allowed for, and the data is read later from dataOffset.
  if (n < dataAt && n < asked) return bad("its data is cut short");
  const std::uint64_t dataOffset = entry.localOffset + dataAt;
  // Cut to the packed size, as the read may have taken in bytes beyond this entry.
  const std::size_t have =
      n <= dataAt ? 0
                  : static_cast<std::size_t>(std::min<std::uint64_t>(n - dataAt, entry.packedSize));
  if (whole) {
    // No result means that the sink has not been called yet, so the second pass cannot deliver
    // anything twice. An error from the sink is a result and is not tried again.
    if (auto done = readWhole(entry, sink, dataAt, have, dataOffset)) return *done;
    // Damaged: read again as a stream, which names the fault.
    return stream(entry, name, sink, dataOffset, {});
  }
  return stream(entry, name, sink, dataOffset, {packed_.data() + dataAt, have});
}

std::optional<Status> ZipReader::readWhole(const ZipRecord& entry,
                                           const std::function<Status(std::string_view)>& sink,
                                           std::size_t dataAt, std::size_t have,
                                           std::uint64_t dataOffset) {
  const auto packed = static_cast<std::size_t>(entry.packedSize);
  const auto size = static_cast<std::size_t>(entry.size);
  // Growing keeps the bytes already read, so only the missing rest is fetched below.
  packed_.resize(std::max(packed_.size(), dataAt + packed));
  unpacked_.resize(std::max(size, dataPiece));
  if (have < packed &&
      !readExactly(dataOffset + have, packed_.data() + dataAt + have, packed - have)) {
    return std::nullopt;
  }
  std::size_t produced = 0;
  // Given a place for the produced size, libdeflate also reports success for output shorter than
  // the buffer, so the size is compared separately.
  if (libdeflate_deflate_decompress(inflater_.get(), packed_.data() + dataAt, packed,
                                    unpacked_.data(), size, &produced) != LIBDEFLATE_SUCCESS ||
      produced != size || libdeflate_crc32(0, unpacked_.data(), size) != entry.crc) {
    return std::nullopt;
  }
  // An empty deflated entry still makes one call here, with an empty view; stream makes none for
  // an entry without data.
  return sink({unpacked_.data(), size});
}

Status ZipReader::stream(const ZipRecord& entry, std::string_view name,
                         const std::function<Status(std::string_view)>& sink,
                         std::uint64_t dataOffset, std::string_view read) {
  const auto bad = [&](std::string_view what) { return damagedEntry(name, what); };
  // Sets the size of an output piece, also after readWhole has grown the buffer.
  unpacked_.resize(dataPiece);
  z_stream z{};
  const bool deflated = entry.method == methodDeflated;
  // Negative window bits select raw deflate data, as zip entries carry no zlib header or checksum.
  if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) return fail("zip: no memory to inflate");
  // Releases zlib's state on every return below; for a stored entry it was never set up.
  struct InflateEnd {
    z_stream* z;
    bool on;
    ~InflateEnd() {
      if (on) inflateEnd(z);
    }
  } inflateEnd{&z, deflated};

  // What `read` holds of the data comes first; the rest is read a piece at a time, into the
  // buffer that holds it, once it is used up.
  std::uint64_t next = dataOffset + read.size();
  // Cannot wrap, because read cut `have` to the packed size.
  std::uint64_t packedLeft = entry.packedSize - read.size();
  // Overwrites packed_ from its start, so the piece before must be used up. Both callers make sure
  // that packedLeft is not 0.
  const auto readPiece = [&]() -> std::optional<std::string_view> {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(packedLeft, dataPiece));
    if (!readExactly(next, packed_.data(), n)) return std::nullopt;
    next += n;
    packedLeft -= n;
    return std::string_view{packed_.data(), n};
  };
  std::uint64_t total = 0;
  uLong crc = crc32(0, nullptr, 0);
  // Counts before it passes data on, so the piece that would exceed the declared size never
  // reaches the sink: for an entry declaring 100 bytes, a first piece of 65536 is refused whole.
  const auto emit = [&](const char* data, std::size_t n) -> Status {
    total += n;
    if (total > entry.size) {
      return bad(fmt::format("more data than the {} bytes it declares", entry.size));
    }
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
    return sink({data, n});
  };
  // Stored data has no end mark of its own; it ends when packedLeft reaches 0.
  bool ended = !deflated;
  if (!deflated) {
    for (;;) {
      // Empty on the first round when the header filled the whole first read.
      if (!read.empty()) {
        if (auto s = emit(read.data(), read.size()); !s) return s;
      }
      if (packedLeft == 0) break;
      const auto piece = readPiece();
      if (!piece) return bad("its data is cut short");
      read = *piece;
    }
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(read.data()));
  z.avail_in = static_cast<uInt>(read.size());
  while (!ended) {
    // Refilled only once zlib has taken all of the last piece, since the new one lands in the same
    // buffer.
    if (z.avail_in == 0 && packedLeft > 0) {
      const auto piece = readPiece();
      if (!piece) return bad("its data is cut short");
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece->data()));
      z.avail_in = static_cast<uInt>(piece->size());
    }
    // The whole output buffer is free again each round, as emit has already handed on its
    // contents.
    z.next_out = reinterpret_cast<Bytef*>(unpacked_.data());
    z.avail_out = static_cast<uInt>(unpacked_.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that no progress was possible; whether the data has run out is decided
    // below.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      return bad("its data does not inflate");
    }
    const std::size_t produced = unpacked_.size() - z.avail_out;
    if (produced > 0) {
      if (auto s = emit(unpacked_.data(), produced); !s) return s;
    }
    ended = rc == Z_STREAM_END;
    // No input left and nothing more to come out: the data stops before its end.
    if (!ended && produced == 0 && (rc == Z_BUF_ERROR || (z.avail_in == 0 && packedLeft == 0))) {
      break;
    }
  }
  if (!ended) return bad("its data ends early");
  // Too much data was stopped in emit, so this finds too little, such as a stored entry whose
  // packed size is below its declared size.
  if (total != entry.size) {
    return bad(fmt::format("{} bytes of data where it declares {}", total, entry.size));
  }
  if (crc != entry.crc) return bad("CRC error");
  return {};
}

}  // namespace recomp::net
