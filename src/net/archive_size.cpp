#include "net/archive_size.h"

#include <algorithm>
#include <limits>

#include "net/zip_directory.h"

namespace recomp::net {
namespace {

constexpr std::uint64_t blockSize = 4096;

}  // namespace

Result<std::uint64_t> unpackedSize(std::string_view zipPath) {
  auto directory = readZipDirectory(zipPath);
  if (!directory) return std::unexpected(directory.error());
  std::uint64_t total = 0;
  // A declared size near 2^64 would wrap: no disk holds that much anyway.
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max() - blockSize;
  for (const ZipRecord& entry : directory->entries) {
    const std::uint64_t blocks =
        (std::min(entry.size, most) + blockSize - 1) / blockSize * blockSize;
    total = blocks > most - total ? most : total + blocks;
  }
  return total;
}

}  // namespace recomp::net
