// Unpacking where permission bits are real and a backslash is an ordinary character of a name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/paths.h"
#include "net/archive.h"
#include "net/archive_support.h"
#include "support/temp_dir.h"
#include "support/umask_posix.h"
#include "support/zip_builder.h"

namespace recomp::net {
namespace {

using test::readAll;
using test::TempDir;
using test::tree;
using test::UmaskGuard;
using test::writeZip;
using ::testing::ElementsAre;

unsigned permissions(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 01000;  // no permission bits look like that
  return st.st_mode & 07777;
}

TEST(UnzipModes, FilesKeepTheirExecuteBitsAndAreAlwaysReadable) {
  const struct {
    unsigned entry;
    unsigned file;
  } cases[] = {
      {0755, 0755}, {0600, 0644}, {0700, 0744}, {0644, 0644}, {0000, 0644},
      {0777, 0755}, {0111, 0755}, {0400, 0644}, {0751, 0755}, {04755, 0755},  // no set-user-id
  };
  TempDir tmp;
  const std::string dest = tmp.path("dest");
  for (const auto& c : cases) {
    const std::string name = "f" + std::to_string(c.entry);
    ASSERT_TRUE(writeZip(tmp.path("a.zip"), {{"top/" + name, "x", 0100000 | c.entry}}));
    const auto s = unzip(tmp.path("a.zip"), dest);
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(permissions(joinPath({dest, name})), c.file) << std::oct << c.entry;
  }
}

TEST(UnzipModes, ExistingFileGetsTheArchivesMode) {
  TempDir tmp;
  const std::string dest = tmp.path("dest");
  const std::string tool = tmp.write("dest/tool.sh", "old");
  const std::string doc = tmp.write("dest/doc.txt", "old");
  ASSERT_EQ(::chmod(tool.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(doc.c_str(), 0777), 0);
  ASSERT_TRUE(writeZip(tmp.path("a.zip"),
                       {{"top/tool.sh", "#!/bin/sh\n", 0100755}, {"top/doc.txt", "doc", 0100644}}));
  const auto s = unzip(tmp.path("a.zip"), dest);
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(permissions(tool), 0755u);
  EXPECT_EQ(permissions(doc), 0644u);
  EXPECT_EQ(readAll(tool), "#!/bin/sh\n");
}

TEST(UnzipModes, FoldersAre755WhateverTheArchiveSays) {
  // Folders are made with 0755 before the umask; a usual umask lets that through.
  const UmaskGuard umask{022};
  TempDir tmp;
  const std::string dest = tmp.path("dest");
  ASSERT_TRUE(writeZip(tmp.path("a.zip"), {{"top/", "", 040700},
                                           {"top/private/", "", 040700},
                                           {"top/open/", "", 040777},
                                           {"top/implied/below/x.txt", "x"}}));
  const auto s = unzip(tmp.path("a.zip"), dest);
  ASSERT_TRUE(s) << s.error().message();
  for (const char* folder : {"private", "open", "implied", "implied/below"}) {
    EXPECT_EQ(permissions(dest + "/" + folder), 0755u) << folder;
  }
}

// Here a backslash separates nothing: "top/..\\x" is the file named "..\\x" inside the folder.
TEST(UnzipNames, BackslashIsPartOfTheName) {
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"top/..\\x", "..\\x"},
      {"top/..\\..\\..\\etc\\x", "..\\..\\..\\etc\\x"},
      {"top/a\\..\\..\\x", "a\\..\\..\\x"},
      {"top/\\abs", "\\abs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    ASSERT_TRUE(writeZip(tmp.path("a.zip"), {{c.name, "content"}}));
    const auto s = unzip(tmp.path("a.zip"), tmp.path("dest"));
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_THAT(tree(tmp.path()), ElementsAre("a.zip", "dest/", "dest/" + c.file));
    EXPECT_EQ(readAll(tmp.path("dest") + "/" + c.file), "content");
  }
}

}  // namespace
}  // namespace recomp::net
