// The plan's shares: every one handed out once, the one with the most work first, a folder's
// files in one share.
#include "net/archive_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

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
  // Many small folders and one with two huge files: whatever share that folder hashes to comes
  // first, even though the two declared sizes added up would wrap around.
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
    EXPECT_EQ(plan->shares.front(), shareOf(*plan, dir, "top/big/huge.bin"));
    for (int i = 0; i < 200; ++i) {
      const std::string folder = "top/d" + std::to_string(i) + "/";
      ASSERT_EQ(shareOf(*plan, dir, folder + "a.c"), shareOf(*plan, dir, folder + "b.c"));
    }
  }
}

}  // namespace
}  // namespace recomp::net
