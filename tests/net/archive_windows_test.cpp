// Unpacking on Windows, where a backslash in an entry's name separates folders, only the
// owner's write bit of a mode counts, and names that differ in letter case are one file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "net/archive.h"
#include "net/archive_support.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace recomp::net {
namespace {

using test::readAll;
using test::TempDir;
using test::tree;
using test::writeZip;
using test::ZipEntry;
using ::testing::ElementsAre;

TEST(UnzipNames, BackslashSeparatesFolders) {
  const struct {
    std::string name;
    bool inside;
    std::string lands;  // relative to dest
  } cases[] = {
      {"top/..\\x", false, ""},
      {"top/a\\..\\..\\x", false, ""},
      {"top/a\\b.txt", true, "a/b.txt"},
      {"top/a\\..\\c.txt", true, "c.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    ASSERT_TRUE(writeZip(tmp.path("a.zip"), {{c.name, "content"}}));
    const auto s = unzip(tmp.path("a.zip"), tmp.path("dest"));
    if (c.inside) {
      ASSERT_TRUE(s) << s.error().message();
      EXPECT_EQ(readAll(tmp.path("dest") + "/" + c.lands), "content");
    } else {
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().message(), c.name + ": a path outside the folder");
      EXPECT_THAT(tree(tmp.path()), ElementsAre("a.zip"));
    }
  }
}

TEST(UnzipModes, FilesAreNeverReadOnly) {
  TempDir tmp;
  ASSERT_TRUE(writeZip(tmp.path("a.zip"),
                       {{"top/locked.txt", "x", 0100444}, {"top/tool.exe", "x", 0100555}}));
  const auto s = unzip(tmp.path("a.zip"), tmp.path("dest"));
  ASSERT_TRUE(s) << s.error().message();
  for (const char* name : {"locked.txt", "tool.exe"}) {
    const auto perms = std::filesystem::status(tmp.path("dest") + "/" + name).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none) << name;
  }
}

TEST(UnzipCase, NamesThatDifferInCaseEndAsTheLaterEntryWhole) {
  // Enough entries for two workers, each pair of names one file here, big enough that two
  // workers writing one file at once would leave a mix of the two.
  constexpr int pairs = 48;
  const std::string first(256 << 10, 'U');
  const std::string later(256 << 10, 'l');
  std::vector<ZipEntry> entries;
  for (int i = 0; i < pairs; ++i) {
    entries.push_back({"top/Folder" + std::to_string(i) + "/Data.bin", first});
    entries.push_back({"top/folder" + std::to_string(i) + "/data.bin", later});
  }
  TempDir tmp;
  ASSERT_TRUE(writeZip(tmp.path("a.zip"), entries));
  const auto s = unzip(tmp.path("a.zip"), tmp.path("dest"));
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(tree(tmp.path("dest")).size(), 2U * pairs);  // one folder and one file per pair
  for (int i = 0; i < pairs; ++i) {
    const std::string data = readAll(tmp.path("dest\\folder" + std::to_string(i) + "\\data.bin"));
    EXPECT_TRUE(data == later) << i << ": " << data.size() << " bytes, "
                               << std::ranges::count(data, 'U') << " of the first entry";
  }
}

TEST(UnzipLongPaths, EntriesPast260Characters) {
  // Wine does not enforce the limit: this shows that unpacking works on the extended-length
  // paths that real Windows needs there.
  std::string deep = "top";
  while (deep.size() < 300)
    deep += "/a-folder-name-of-forty-characters-length";
  TempDir tmp;
  ASSERT_TRUE(writeZip(tmp.path("a.zip"), {{deep + "/", ""}, {deep + "/file.txt", "content"}}));
  const auto s = unzip(tmp.path("a.zip"), tmp.path("dest"));
  ASSERT_TRUE(s) << s.error().message();
  std::string file = tmp.path("dest") + deep.substr(3) + "/file.txt";
  std::replace(file.begin(), file.end(), '/', '\\');
  ASSERT_GT(file.size(), 300U);
  EXPECT_EQ(readAll(file), "content");
}

}  // namespace
}  // namespace recomp::net
