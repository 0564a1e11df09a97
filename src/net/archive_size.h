// What an archive takes on disk once unpacked, read from its central directory alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/error.h"

namespace recomp::net {

// The room the entries of the zip at `zipPath` need: each entry's declared size rounded up to
// whole blocks of 4 KiB, which is how file systems hand out space, so an archive of many small
// files is not underestimated. The zip reader's error (Fault::source) when it does not open.
Result<std::uint64_t> unpackedSize(std::string_view zipPath);

}  // namespace recomp::net
