// Unpacking on Windows, where a backslash in an entry's name separates folders and only the
// owner's write bit of a mode counts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace recomp::net
