#include "net/archive_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "net/archive_reader.h"
#include "net/kept_archive.h"
#include "sys/paths.h"

namespace recomp::net {
namespace {

// Zip creator systems whose attributes carry a mode.
constexpr int creatorUnix = 3;
constexpr int creatorMac = 19;
constexpr int creatorFat = 0;
constexpr int creatorNtfs = 11;
constexpr int creatorVfat = 14;

void readKind(zip_t* za, zip_uint64_t index, std::string_view name, PlannedEntry& entry) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0) {
    if (opsys == creatorUnix || opsys == creatorMac) {
      const unsigned mode = attributes >> 16;
      entry.perm = static_cast<std::uint16_t>(mode & 0777);
      entry.folder = (mode & 0170000) == 0040000;
      entry.link = (mode & 0170000) == 0120000;
    } else if (opsys == creatorFat || opsys == creatorNtfs || opsys == creatorVfat) {
      entry.folder = (attributes & 0x10) != 0;
      entry.perm = entry.folder ? 0777 : ((attributes & 0x01) ? 0444 : 0666);
    }
  }
  if (name.ends_with('/')) entry.folder = true;
}

bool sameCommit(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

std::unexpected<Error> notTheSource(SourceName source) {
  return fail(fmt::format("not the source archive of {} at {}", source.repo, source.ref),
              Fault::source);
}

}  // namespace

Result<Plan> planUnpacking(zip_t* za, std::string_view destination, SourceName source,
                           std::size_t workers) {
  const std::string_view comment = commentOf(za);
  if (!isCommitId(comment) || (isCommitId(source.ref) && !sameCommit(comment, source.ref))) {
    return notTheSource(source);
  }

  const std::string dest = sys::cleanPath(destination);
  const std::string prefix = dest + sys::pathSeparator();
  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count <= 0) return notTheSource(source);
  Plan plan;
  plan.entries.reserve(static_cast<std::size_t>(count));
  std::string top;
  std::string path;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) {
      return fail(fmt::format("zip: {}", zip_error_strerror(zip_get_error(za))), Fault::source);
    }
    const std::string_view name{raw};
    const auto slash = name.find('/');
    if (slash == std::string_view::npos) return notTheSource(source);  // beside the top folder
    if (i == 0) top = name.substr(0, slash);
    if (name.substr(0, slash) != top) return notTheSource(source);
    if (slash + 1 == name.size()) continue;  // the top folder's own entry

    std::string rest{name.substr(slash + 1)};
    std::ranges::replace(rest, '/', sys::pathSeparator());
    path = sys::joinPath({dest, rest});
    if (!path.starts_with(prefix) || path.size() == prefix.size()) {
      return fail(fmt::format("{}: a path outside the folder", name), Fault::source);
    }
    const std::string_view relative = std::string_view{path}.substr(prefix.size());
    if (plan.names.size() + relative.size() > std::numeric_limits<std::uint32_t>::max()) {
      return fail("zip: names too long for the unpacking", Fault::source);
    }
    PlannedEntry entry{.index = index,
                       .at = static_cast<std::uint32_t>(plan.names.size()),
                       .length = static_cast<std::uint32_t>(relative.size())};
    readKind(za, index, name, entry);
    const std::size_t cut = relative.find_last_of(sys::pathSeparator());
    const std::string_view folder =
        cut == std::string_view::npos ? std::string_view{} : relative.substr(0, cut);
    entry.worker = static_cast<std::uint8_t>(std::hash<std::string>{}(sys::pathKey(folder)) %
                                             std::clamp<std::size_t>(workers, 1, 256));
    plan.names += relative;
    if (entry.isFile()) ++plan.files;
    plan.entries.push_back(entry);
  }
  return plan;
}

}  // namespace recomp::net
