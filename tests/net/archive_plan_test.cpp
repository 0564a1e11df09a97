// The plan's shares: every one handed out once, the one with the most work first, a small
// folder's files in one share, a large folder's over several, a name met twice in one.
#include "net/archive_plan.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths.h"

namespace recomp::net {
namespace {

constexpr std::string_view commit = "4f1c2d3e5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d";

struct Named {
  std::string name;
  std::uint64_t size;
};

ZipDirectory directoryOf(const std::vector<Named>& files) {
  ZipDirectory dir;
  dir.comment = commit;
  for (const auto& f : files) {
    ZipRecord r;
    r.nameAt = static_cast<std::uint32_t>(dir.names.size());
    r.nameLength = static_cast<std::uint16_t>(f.name.size());
    r.size = f.size;
    dir.names += f.name;
    dir.entries.push_back(r);
  }
  return dir;
}

std::uint8_t shareOf(const Plan& plan, const ZipDirectory& dir, std::string_view name) {
  for (const auto& e : plan.entries) {
    if (dir.name(dir.entries[e.record]) == name) return e.share;
  }
  ADD_FAILURE() << name << " is not in the plan";
  return 0;
}

TEST(PlanShares, EveryShareOnceTheLargestFirst) {
  // Many small folders and one with two huge files: a share holding one of them comes first,
  // even though the two declared sizes added up would wrap around.
  std::vector<Named> files{{"top/", 0},
                           {"top/big/huge.bin", std::uint64_t{1} << 63},
                           {"top/big/huge2.bin", std::uint64_t{1} << 63}};
  for (int i = 0; i < 200; ++i) {
    files.push_back({"top/d" + std::to_string(i) + "/a.c", 100});
    files.push_back({"top/d" + std::to_string(i) + "/b.c", 100});
  }
  const ZipDirectory dir = directoryOf(files);
  for (const std::size_t shares : {1u, 7u, 64u, 256u}) {
    SCOPED_TRACE(shares);
    const auto plan = planUnpacking(dir, "/dest", {.repo = "owner/port", .ref = commit}, shares);
    ASSERT_TRUE(plan) << plan.error().message();
    std::vector<std::uint8_t> sorted = plan->shares;
    std::ranges::sort(sorted);
    std::vector<std::uint8_t> all(shares);
    std::iota(all.begin(), all.end(), std::uint8_t{0});
    EXPECT_EQ(sorted, all);
    EXPECT_TRUE(plan->shares.front() == shareOf(*plan, dir, "top/big/huge.bin") ||
                plan->shares.front() == shareOf(*plan, dir, "top/big/huge2.bin"));
    for (int i = 0; i < 200; ++i) {
      const std::string folder = "top/d" + std::to_string(i) + "/";
      ASSERT_EQ(shareOf(*plan, dir, folder + "a.c"), shareOf(*plan, dir, folder + "b.c"));
    }
  }
}

TEST(PlanShares, ALargeFolderIsCutByNamesAndANameMetTwiceStaysInOneShare) {
  // One folder with most of the bytes among twenty small ones, and in it a name that appears
  // twice (on Windows once in other letters, which is the same name there).
  std::vector<Named> files{{"top/", 0}};
  for (int i = 0; i < 20; ++i)
    files.push_back({"top/small" + std::to_string(i) + "/x.c", 1000});
  for (int i = 0; i < 400; ++i)
    files.push_back({"top/large/f" + std::to_string(i) + ".c", 100000});
  files.push_back({"top/large/again.c", 100000});
  const bool windows = nativePathStyle() == PathStyle::windows;
  files.push_back({windows ? "top/LARGE/Again.c" : "top/large/again.c", 100000});
  const ZipDirectory dir = directoryOf(files);
  const auto plan = planUnpacking(dir, "/dest", {.repo = "owner/port", .ref = commit}, 64);
  ASSERT_TRUE(plan) << plan.error().message();

  std::set<std::uint8_t> largeShares;
  for (const auto& e : plan->entries) {
    if (dir.name(dir.entries[e.record]).starts_with("top/large/")) largeShares.insert(e.share);
  }
  EXPECT_GT(largeShares.size(), 16u);
  const auto twice = std::ranges::count_if(plan->entries, [&](const PlannedEntry& e) {
    return pathKey(dir.name(dir.entries[e.record])) == pathKey("top/large/again.c");
  });
  ASSERT_EQ(twice, 2);
  std::set<std::uint8_t> againShares;
  for (const auto& e : plan->entries) {
    if (pathKey(dir.name(dir.entries[e.record])) == pathKey("top/large/again.c"))
      againShares.insert(e.share);
  }
  EXPECT_EQ(againShares.size(), 1u);
}

// Where a name lands is the joined and cleaned path below the folder, whether or not the plan
// could take the short way for it.
TEST(PlanRelative, EveryNameLandsWhereJoiningAndCleaningPutIt) {
  const auto byTheRule = [](std::string_view dest,
                            std::string_view name) -> std::optional<std::string> {
    const auto slash = name.find('/');
    if (slash == std::string_view::npos || slash + 1 == name.size()) return std::string{};
    std::string rest{name.substr(slash + 1)};
    std::ranges::replace(rest, '/', pathSeparator());
    const std::string folder = cleanPath(dest);
    const std::string prefix = folder + pathSeparator();
    std::string path = joinPath({folder, rest});
    if (!path.starts_with(prefix)) return std::nullopt;
    return path.substr(prefix.size());
  };
  const std::vector<std::string> dests{"/dest", "/dest/", "C:\\dest", "out", "../out", ".", "/"};
  const std::vector<std::string> names{"top/",        "top/a.c",
                                       "top/a/b/c.h", "top/a/",
                                       "top/a//b",    "top/./a",
                                       "top/a/.",     "top/a/../b",
                                       "top/../x",    "top/..",
                                       "top/a\\b",    "top/C:x",
                                       "top/a/C:/b",  "top/a b/\xc3\xa9t\xc3\xa9.txt",
                                       "top/...",     "top/.a/..b"};
  for (const auto& dest : dests) {
    const Plan plan{dest};
    for (const auto& name : names) {
      SCOPED_TRACE(fmt::format("{} {}", dest, name));
      EXPECT_EQ(plan.relative(name), byTheRule(dest, name));
    }
  }
}

}  // namespace
}  // namespace recomp::net
