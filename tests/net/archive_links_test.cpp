// Links that stand in the folder before the unpacking (an earlier setup made them, or someone
// who wants the next build to write elsewhere): whatever they point at stays as it was, and
// each entry ends as a real file or folder of its own in their place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/paths.h"
#include "net/archive.h"
#include "net/archive_support.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace recomp::net {
namespace {

namespace fs = std::filesystem;
using test::folderMode;
using test::readAll;
using test::TempDir;
using test::writeZip;
using test::ZipEntry;

// What lies under `root`: each path with its kind, bytes and permissions, links not followed.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto st = it->symlink_status();
    std::string what = std::to_string(static_cast<int>(st.type())) + " " +
                       std::to_string(static_cast<unsigned>(st.permissions()));
    if (fs::is_regular_file(st)) what += " " + readAll(it->path().string());
    if (fs::is_symlink(st)) what += " -> " + fs::read_symlink(it->path(), ec).string();
    out[it->path().lexically_relative(root).generic_string()] = what;
  }
  return out;
}

struct Placed {
  std::string what;
  // Puts the links in place: `dest` is the build folder, `outside` holds the user's files.
  std::function<void(const fs::path& dest, const fs::path& outside)> place;
  std::vector<ZipEntry> entries;  // below "top/"
};

TEST(UnzipLinks, WhatStandsInTheFolderIsReplacedNeverFollowed) {
  const std::vector<Placed> cases = {
      {"a link to the game folder where a folder goes",
       [](const fs::path& d, const fs::path& o) {
         fs::create_directory_symlink(o / "game", d / "gamedata");
       },
       {{"gamedata/save.dat", "the archive's"}}},
      {"a hard link of a game file where a file goes",
       [](const fs::path& d, const fs::path& o) {
         fs::create_hard_link(o / "game/AUD.EXE", d / "AUD.EXE");
       },
       {{"AUD.EXE", "the archive's", 0100755}}},
      {"a link to a private file where a file goes",
       [](const fs::path& d, const fs::path& o) {
         fs::create_symlink(o / "secret.txt", d / "readme.txt");
       },
       {{"readme.txt", "the archive's"}}},
      {"a link to a missing file where a file goes",
       [](const fs::path& d, const fs::path& o) {
         fs::create_symlink(o / "missing.txt", d / "new.txt");
       },
       {{"new.txt", "the archive's"}}},
      {"a link where a folder entry goes",
       [](const fs::path& d, const fs::path& o) {
         fs::create_directory_symlink(o / "game", d / "dir");
       },
       {{"dir/", "", folderMode}, {"dir/x.txt", "the archive's"}}},
      {"a link deep in the tree",
       [](const fs::path& d, const fs::path& o) {
         fs::create_directories(d / "a");
         fs::create_directory_symlink(o / "game", d / "a/b");
       },
       {{"a/b/c/d.txt", "the archive's"}}},
      {"a link upwards",
       [](const fs::path& d, const fs::path&) { fs::create_directory_symlink("..", d / "up"); },
       {{"up/x.txt", "the archive's"}}},
      {"a link to a file where a folder goes",
       [](const fs::path& d, const fs::path& o) { fs::create_symlink(o / "secret.txt", d / "f"); },
       {{"f/x.txt", "the archive's"}}},
      {"the build folder itself a link",
       [](const fs::path& d, const fs::path& o) {
         fs::remove_all(d);
         fs::create_directory_symlink(o / "game", d);
       },
       {{"a.txt", "the archive's"}, {"gamedata/save.dat", "the archive's"}}},
  };
  std::vector<std::string> unsupported;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const fs::path dest = scratch.path("dest");
    const fs::path outside = scratch.path("outside");
    scratch.write("outside/game/AUD.EXE", "the user's game");
    scratch.write("outside/game/save.dat", "the user's save");
    scratch.write("outside/secret.txt", "the user's secret");
    fs::permissions(outside / "secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(outside / "game/AUD.EXE", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(dest);
    try {
      c.place(dest, outside);
    } catch (const fs::filesystem_error& e) {
      unsupported.push_back(c.what + ": " + e.what());
      continue;
    }
    const auto before = snapshot(outside);

    // Enough entries for the work to be shared out, each worker meeting the links.
    std::vector<ZipEntry> entries{{"top/", "", folderMode}};
    for (const auto& e : c.entries)
      entries.push_back({"top/" + e.name, e.data, e.mode});
    for (int i = 0; i < 80; ++i)
      entries.push_back({"top/pad" + std::to_string(i % 5) + "/f" + std::to_string(i), "pad"});
    ASSERT_TRUE(writeZip(scratch.path("a.zip"), entries));
    const auto s = unzip(scratch.path("a.zip"), dest.string());
    ASSERT_TRUE(s) << s.error().message();

    EXPECT_EQ(snapshot(outside), before);
    EXPECT_FALSE(fs::is_symlink(dest));
    for (const auto& e : c.entries) {
      const fs::path p = dest / e.name;
      EXPECT_FALSE(fs::is_symlink(p)) << e.name;
      if (e.name.ends_with('/')) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(p))) << e.name;
      } else {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << e.name;
        EXPECT_EQ(readAll(p.string()), e.data) << e.name;
      }
    }
  }
  // Windows without the right to make symbolic links (and Wine without them) cannot place
  // them; there the junction tests stand in.
  for (const auto& u : unsupported)
    std::cerr << "not placed: " << u << "\n";
  if (pathSeparator() == '/') {
    EXPECT_THAT(unsupported, ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace recomp::net
