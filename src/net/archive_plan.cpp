#include "net/archive_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

#include "core/paths.h"
#include "net/kept_archive.h"

namespace recomp::net {
namespace {

// Zip creator systems whose attributes carry a mode.
constexpr int creatorUnix = 3;
constexpr int creatorMac = 19;
constexpr int creatorFat = 0;
constexpr int creatorNtfs = 11;
constexpr int creatorVfat = 14;

// What an entry costs beside its bytes (making its name, setting its mode and time), counted
// as bytes to inflate and write: about what a small file takes.
constexpr std::uint64_t entryCost = 8 << 10;
// Declared sizes beyond this count as this much, so a sum cannot wrap.
constexpr std::uint64_t maxCountedSize = std::uint64_t{1} << 40;

void readKind(const ZipRecord& r, std::string_view name, PlannedEntry& entry) {
  if (r.creator == creatorUnix || r.creator == creatorMac) {
    const unsigned mode = r.attributes >> 16;
    entry.perm = mode & 0777;
    entry.folder = (mode & 0170000) == 0040000;
    entry.link = (mode & 0170000) == 0120000;
  } else if (r.creator == creatorFat || r.creator == creatorNtfs || r.creator == creatorVfat) {
    entry.folder = (r.attributes & 0x10) != 0;
    entry.perm = entry.folder ? 0777 : ((r.attributes & 0x01) ? 0444 : 0666);
  }
  if (name.ends_with('/')) entry.folder = true;
}

std::uint64_t costOf(const ZipRecord& r) {
  return entryCost + std::min(r.size, maxCountedSize);
}

// A name's key, the same for every spelling that the file system takes for one name.
std::uint32_t keyOf(std::string_view path) {
  return static_cast<std::uint32_t>(std::hash<std::string>{}(pathKey(path)));
}

// Eight bytes an entry, held while the plan is made.
struct Keys {
  std::uint32_t folder;
  std::uint32_t name;
};

// What each folder's entries cost, in a fixed table: folders that share a slot count as one,
// which only cuts them finer than they need.
class FolderCosts {
 public:
  void add(std::uint32_t folder, std::uint64_t cost) {
    slots_[folder % slots_.size()] += cost;
    total_ += cost;
  }
  std::uint64_t of(std::uint32_t folder) const { return slots_[folder % slots_.size()]; }
  std::uint64_t total() const { return total_; }

 private:
  std::array<std::uint64_t, 4096> slots_{};
  std::uint64_t total_ = 0;
};

bool sameCommit(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// Whether every element of the slash-separated `path` (one slash may end it) is a plain name,
// which joining and cleaning leave as it is: not empty, "." or "..", and on Windows without
// its other separator or a volume's colon.
bool plainElements(std::string_view path) {
  if (path.ends_with('/')) path.remove_suffix(1);
  const bool windows = nativePathStyle() == PathStyle::windows;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') {
      if (windows && (path[i] == '\\' || path[i] == ':')) return false;
      continue;
    }
    const std::string_view element = path.substr(start, i - start);
    if (element.empty() || element == "." || element == "..") return false;
    start = i + 1;
  }
  return true;
}

std::unexpected<Error> notTheSource(SourceName source) {
  return fail(fmt::format("not the source archive of {} at {}", source.repo, source.ref),
              Fault::source);
}

}  // namespace

Plan::Plan(std::string_view dest)
    : dest_(cleanPath(dest)),
      prefix_(dest_ + pathSeparator()),
      plainJoin_(joinPath({dest_, "x"}) == prefix_ + "x") {}

std::optional<std::string> Plan::relative(std::string_view name) const {
  const auto slash = name.find('/');
  if (slash == std::string_view::npos || slash + 1 == name.size()) return std::string{};
  std::string rest{name.substr(slash + 1)};
  if (plainJoin_ && plainElements(rest)) {
    // Joined and cleaned, these come out as they are: the common case, without the cleaning.
    if (rest.ends_with('/')) rest.pop_back();
    std::ranges::replace(rest, '/', pathSeparator());
    return rest;
  }
  std::ranges::replace(rest, '/', pathSeparator());
  std::string path = joinPath({dest_, rest});
  if (!path.starts_with(prefix_)) return std::nullopt;
  path.erase(0, prefix_.size());
  return path;
}

Result<Plan> planUnpacking(const ZipDirectory& dir, std::string_view dest, SourceName source,
                           std::size_t shares) {
  if (!isCommitId(dir.comment) ||
      (isCommitId(source.ref) && !sameCommit(dir.comment, source.ref))) {
    return notTheSource(source);
  }
  if (dir.entries.empty()) return notTheSource(source);

  Plan plan{dest};
  plan.entries.reserve(dir.entries.size());
  const std::size_t count = std::clamp<std::size_t>(shares, 1, 256);
  // Each entry's folder and its own name, as keys: the shares are given out once every
  // folder's cost is known.
  std::vector<Keys> keys;
  if (count > 1) keys.reserve(dir.entries.size());
  FolderCosts folders;
  std::string_view top;
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    const std::string_view name = dir.name(dir.entries[i]);
    const auto slash = name.find('/');
    if (slash == std::string_view::npos) return notTheSource(source);  // beside the top folder
    if (i == 0) top = name.substr(0, slash);
    if (name.substr(0, slash) != top) return notTheSource(source);
    const auto relative = plan.relative(name);
    if (!relative) return fail(fmt::format("{}: a path outside the folder", name), Fault::source);
    if (relative->empty()) continue;  // the top folder's own entry

    PlannedEntry entry{.record = static_cast<std::uint32_t>(i)};
    readKind(dir.entries[i], name, entry);
    if (entry.isFile()) ++plan.files;
    plan.entries.push_back(entry);
    if (count == 1) continue;
    const std::size_t cut = relative->find_last_of(pathSeparator());
    const std::string_view path{*relative};
    const Keys k{
        .folder = keyOf(cut == std::string::npos ? std::string_view{} : path.substr(0, cut)),
        .name = keyOf(cut == std::string::npos ? path : path.substr(cut + 1))};
    folders.add(k.folder, costOf(dir.entries[i]));
    keys.push_back(k);
  }

  std::vector<std::uint64_t> cost(count, 0);
  if (count > 1) {
    // A folder costing more than a share's even part is cut into that many pieces by its
    // entries' names, so no worker is left with a large folder while the others wait.
    const std::uint64_t even = std::max<std::uint64_t>(folders.total() / count, entryCost);
    for (std::size_t e = 0; e < plan.entries.size(); ++e) {
      const std::uint64_t pieces =
          std::min<std::uint64_t>((folders.of(keys[e].folder) + even - 1) / even, count);
      PlannedEntry& entry = plan.entries[e];
      entry.share = static_cast<std::uint8_t>((keys[e].folder + keys[e].name % pieces) % count);
      cost[entry.share] += costOf(dir.entries[entry.record]);
    }
  }
  plan.shares.resize(count);
  std::iota(plan.shares.begin(), plan.shares.end(), std::uint8_t{0});
  std::ranges::stable_sort(plan.shares, std::ranges::greater{},
                           [&cost](std::uint8_t share) { return cost[share]; });
  return plan;
}

}  // namespace recomp::net
