// Writers on several threads that meet the same link where a folder goes: one of them replaces
// it, the others find the folder it made, and none reports the other's work as a failure.
#include "sys/tree_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "support/temp_dir.h"

namespace recomp::sys {
namespace {

namespace fs = std::filesystem;

TEST(TreeWriterRace, WritersReplacingOneLinkAtOnceAllSucceed) {
  constexpr int writers = 8;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    test::TempDir scratch;
    scratch.write("outside/kept.txt", "the user's");
    fs::create_directories(scratch.path("dest"));
    try {
      fs::create_directory_symlink(scratch.path("outside"), scratch.path("dest/dir"));
    } catch (const fs::filesystem_error& e) {
      GTEST_SKIP() << "no links here: " << e.what();
    }
    auto root = TreeWriter::open(cleanPath(scratch.path("dest")));
    ASSERT_TRUE(root) << root.error().message();

    std::vector<TreeWriter> trees;
    trees.reserve(writers);
    for (int i = 0; i < writers; ++i)
      trees.push_back(root->share());
    std::vector<Status> results(writers);
    std::latch start{writers};
    {
      std::vector<std::jthread> threads;
      threads.reserve(writers);
      for (int i = 0; i < writers; ++i) {
        threads.emplace_back([&, i] {
          start.arrive_and_wait();
          results[i] = trees[i].makeFolder("dir");
        });
      }
    }
    for (const auto& r : results)
      EXPECT_TRUE(r) << r.error().message();
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(scratch.path("dest/dir"))));
    EXPECT_TRUE(fs::exists(scratch.path("outside/kept.txt")));
  }
}

}  // namespace
}  // namespace recomp::sys
