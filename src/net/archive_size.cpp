#include "net/archive_size.h"

#include <zip.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace recomp::net {
namespace {

constexpr std::uint64_t blockSize = 4096;

}  // namespace

Result<std::uint64_t> unpackedSize(std::string_view zipPath) {
  int code = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> za{
      zip_open(std::string{zipPath}.c_str(), ZIP_RDONLY, &code), &zip_discard};
  if (!za) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string message = std::string{"zip: "} + zip_error_strerror(&e);
    zip_error_fini(&e);
    return fail(std::move(message), Fault::source);
  }
  std::uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        (st.valid & ZIP_STAT_SIZE) == 0) {
      continue;  // unpacking reports the entry itself
    }
    // A declared size near 2^64 would wrap: no disk holds that much anyway.
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max() - blockSize;
    const std::uint64_t blocks = (std::min(st.size, most) + blockSize - 1) / blockSize * blockSize;
    total = blocks > most - total ? most : total + blocks;
  }
  return total;
}

}  // namespace recomp::net
