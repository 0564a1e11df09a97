// The zip reader as unzip uses it: an archive open for reading, its failures said to be the
// archive's own where they are, and each entry's data read no further than its declared size.
#pragma once

#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::net {

struct ArchiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// "zip: <the reader's words>"; the archive's fault unless the file could not be read at all.
Result<Archive> openArchive(std::string_view path);

// The archive's comment as it stands ("" when it has none).
std::string_view commentOf(zip_t* za);

// Hands the data of entry `index` (named `name`, for messages) to `sink` piece by piece through
// `buffer`. Data that fails its check, or that runs past or stops short of the size the
// central directory declares, is a damaged archive; a failure of `sink` is passed on as it is.
Status readEntry(zip_t* za, std::uint64_t index, std::string_view name, std::span<char> buffer,
                 const std::function<Status(std::string_view)>& sink);

}  // namespace recomp::net
