// Unpacking where permission bits are real and a backslash is an ordinary character of a name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <string>
#include <utility>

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

// The mask keeps the set-user-id, set-group-id and sticky bits along with the nine permission
// bits, so a stray special bit fails a comparison too. A path that cannot be examined gives 01000,
// which none of the tests expect, so a missing file shows up as a mismatch.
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
  // The two files start out wrong in opposite directions, one without execute bits and one with
  // too many, so neither keeping the old mode nor only adding bits would pass.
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

// A default access list that gives files made in `folder` nothing beyond their owner's bits,
// whatever the umask; false where the file system keeps none.
bool giveFilesOwnerBitsOnly(const std::string& folder) {
  const auto le16 = [](std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
  };
  std::string acl{"\x02\0\0\0", 4};  // version 2
  for (const auto& [tag, perm] : {std::pair{0x01u, 7u}, {0x04u, 0u}, {0x20u, 0u}}) {
    le16(acl, tag);  // the owner, the group, others
    le16(acl, perm);
    acl.append(4, '\xff');  // no id
  }
  return ::setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) == 0;
}

// Files get the archive's modes exactly, also where the umask or an inherited access list would
// make them otherwise, and where a usual umask already makes them so.
TEST(UnzipModes, ModesHoldWhateverTheUmaskOrAnAccessListSays) {
  const struct {
    const char* what;
    mode_t umask;
    bool accessList;
  } cases[] = {{"umask 022", 022, false},
               {"umask 002", 002, false},
               {"umask 077", 077, false},
               {"an access list", 022, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const UmaskGuard umask{c.umask};
    TempDir tmp;
    const std::string dest = tmp.mkdir("dest");
    if (c.accessList && !giveFilesOwnerBitsOnly(dest)) GTEST_SKIP() << "no access lists here";
    ASSERT_TRUE(writeZip(tmp.path("a.zip"), {{"top/tool.sh", "#!/bin/sh\n", 0100755},
                                             {"top/doc.txt", "doc", 0100644},
                                             {"top/sub/deep.txt", "deep", 0100644}}));
    const auto s = unzip(tmp.path("a.zip"), dest);
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(permissions(dest + "/tool.sh"), 0755u);
    EXPECT_EQ(permissions(dest + "/doc.txt"), 0644u);
    EXPECT_EQ(permissions(dest + "/sub/deep.txt"), 0644u);
  }
}

TEST(UnzipModes, FoldersAre755WhateverTheArchiveSays) {
  // Folders are made with 0755 before the umask; a usual umask lets that through.
  const UmaskGuard umask{022};
  TempDir tmp;
  const std::string dest = tmp.path("dest");
  // One folder asks for less than 0755 and one for more; two more have no entry of their own and
  // exist only because a file lies below them.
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
    // The listing covers the whole scratch folder, so a name split at its backslashes would show
    // as an extra folder or as a file beside dest.
    EXPECT_THAT(tree(tmp.path()), ElementsAre("a.zip", "dest/", "dest/" + c.file));
    EXPECT_EQ(readAll(tmp.path("dest") + "/" + c.file), "content");
  }
}

}  // namespace
}  // namespace recomp::net
