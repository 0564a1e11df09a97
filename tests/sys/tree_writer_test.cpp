// One writer going about a tree, deep and back, holding only a few folders open; and writers on
// several threads that meet the same link where a folder goes: one of them replaces it, the
// others find the folder it made, and none reports the other's work as a failure.
#include "sys/tree_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "support/temp_dir.h"

namespace recomp::sys {
namespace {

namespace fs = std::filesystem;

// A path of `levels` folders d0/d1/..., joined by the system's separator.
std::string deepFolder(int levels) {
  std::string path;
  for (int i = 0; i < levels; ++i) {
    if (i > 0) path += pathSeparator();
    path += "d" + std::to_string(i);
  }
  return path;
}

// The process's open descriptors where the system lists them (not counted on Windows, where
// a folder's handle is no scarce thing): 0 when not counted.
std::size_t openDescriptors() {
  if (nativePathStyle() == PathStyle::windows) return 0;
  std::error_code ec;
  std::size_t n = 0;
  for (fs::directory_iterator it{"/proc/self/fd", ec}, end; !ec && it != end; it.increment(ec))
    ++n;
  return n;
}

TEST(TreeWriter, GoesDeepAndBackWithFewFoldersOpen) {
  test::TempDir scratch;
  auto tree = TreeWriter::open(cleanPath(scratch.path("dest")));
  ASSERT_TRUE(tree) << tree.error().message();
  const char sep = pathSeparator();
  const std::string deep = deepFolder(40);
  // In the order an unpacking may meet them: down, beside, deeper than what is held, back up
  // and across, and to a folder above the last one.
  const std::vector<std::string> files{
      "top.txt",
      deepFolder(3) + sep + "a.txt",
      deepFolder(2) + sep + "x" + sep + "b.txt",
      deep + sep + "deep.txt",
      deepFolder(30) + sep + "y" + sep + "beside.txt",
      deep + sep + "again.txt",
      "e" + std::string(1, sep) + "f.txt",
      deepFolder(1) + sep + "up.txt",
  };
  const std::size_t before = openDescriptors();
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    auto file = tree->createFile(f, 0644);
    ASSERT_TRUE(file) << file.error().message();
    ASSERT_TRUE(file->write(f));
    ASSERT_TRUE(file->close());
    if (before > 0) {
      EXPECT_LE(openDescriptors(), before + 16);
    }
  }
  for (const auto& f : files) {
    std::ifstream in{fs::path{scratch.path("dest")} / f, std::ios::binary};
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>{in}, {}), f);
  }
}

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
