/*
 * Checks what the file functions do with POSIX matters: symbolic links, NUL bytes in paths, the
 * system's error texts and permission bits. It works on real files in temporary folders, apart
 * from one endless device. Tests that compare modes set the umask first, because the expected bits
 * depend on it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"
#include "support/umask_posix.h"
#include "sys/fs.h"

namespace recomp::sys {
namespace {

using test::TempDir;
using test::UmaskGuard;

// Follows links and drops the file type, keeping the permission, setuid, setgid and sticky bits.
// If stat fails, the test is marked failed and the result is 0.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(PosixFs, LinksAreFollowedByQueriesButNotByListing) {
  TempDir tmp;
  tmp.mkdir("folder");
  tmp.write("file", "x");
  ASSERT_EQ(::symlink(tmp.path("folder").c_str(), tmp.path("to-folder").c_str()), 0);
  ASSERT_EQ(::symlink(tmp.path("file").c_str(), tmp.path("to-file").c_str()), 0);
  ASSERT_EQ(::symlink(tmp.path("gone").c_str(), tmp.path("dangling").c_str()), 0);

  EXPECT_TRUE(isDir(tmp.path("to-folder")));
  EXPECT_FALSE(fileExists(tmp.path("to-folder")));
  EXPECT_TRUE(fileExists(tmp.path("to-file")));
  EXPECT_FALSE(isDir(tmp.path("dangling")));
  EXPECT_FALSE(fileExists(tmp.path("dangling")));

  // Only the real folder counts as one; to-folder does not, so a walk that descends by this flag
  // does not follow links out of the tree.
  for (const DirEntry& e : listDir(tmp.path()))
    EXPECT_EQ(e.isDir, e.name == "folder") << e.name;
}

TEST(PosixFs, PathsWithNulNameNothing) {
  TempDir tmp;
  const std::string file = tmp.write("f", "x");
  // The length 7 keeps the NUL and the six letters after it. Passed on as a C string, the path
  // would end at the NUL and name the existing file f.
  const std::string cut = file + std::string("\0suffix", 7);
  EXPECT_FALSE(fileExists(cut));
  EXPECT_FALSE(isDir(tmp.path() + std::string("\0", 1)));
  EXPECT_FALSE(readFile(cut));
  EXPECT_FALSE(writeFileAtomic(cut, "y"));
  // A write that went to the shortened path would have left "y" here.
  EXPECT_EQ(readFile(file), "x");
}

// A file without a size that never ends: the limit still ends the read.
TEST(PosixFs, ReadFileStopsAnEndlessFileAtItsLimit) {
  // The limit is 1,048,576 bytes, and passing it gives an error, not the part read so far.
  const auto endless = readFile("/dev/zero", std::uint64_t{1} << 20);
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().message(), "read /dev/zero: File too large");
}

TEST(PosixFs, ErrorMessagesNameTheOperationAndPath) {
  TempDir tmp;
  const std::string missing = tmp.path("missing");
  EXPECT_EQ(readFile(missing).error().message(), "open " + missing + ": No such file or directory");
  // A folder can be opened for reading, and only the read fails, so the message names another
  // operation than the one above.
  EXPECT_EQ(readFile(tmp.path()).error().message(), "read " + tmp.path() + ": Is a directory");

  const std::string file = tmp.write("file");
  // Names the part of the path that is in the way, not the whole path asked for.
  EXPECT_EQ(makeDirs(file + "/sub").error().message(), "mkdir " + file + ": Not a directory");

  const auto noFolder = writeFileAtomic(missing + "/state.json", "x");
  ASSERT_FALSE(noFolder);
  // The content goes to a hidden temporary file beside the target first, so the error names that
  // one. Its ending varies, hence the check of both ends of the message.
  EXPECT_TRUE(noFolder.error().message().starts_with("open " + missing + "/.state.json.tmp-"))
      << noFolder.error().message();
  EXPECT_TRUE(noFolder.error().message().ends_with(": No such file or directory"));
}

TEST(PosixFs, MakeDirsMode) {
  TempDir tmp;
  UmaskGuard mask(022);
  ASSERT_TRUE(makeDirs(tmp.path("a/b")));
  EXPECT_EQ(modeOf(tmp.path("a")), 0755u);
  EXPECT_EQ(modeOf(tmp.path("a/b")), 0755u);
  // The given mode also applies to the parent made on the way, so c is as private as c/d.
  ASSERT_TRUE(makeDirs(tmp.path("c/d"), 0700));
  EXPECT_EQ(modeOf(tmp.path("c")), 0700u);
  EXPECT_EQ(modeOf(tmp.path("c/d")), 0700u);
}

TEST(PosixFs, WriteFileAtomicModes) {
  TempDir tmp;
  UmaskGuard mask(022);
  const std::string fresh = tmp.path("fresh");
  ASSERT_TRUE(writeFileAtomic(fresh, "x"));
  EXPECT_EQ(modeOf(fresh), 0644u);

  const std::string open = tmp.path("open");
  // 0666 without the umask's 022 is 0644.
  ASSERT_TRUE(writeFileAtomic(open, "x", 0666));
  EXPECT_EQ(modeOf(open), 0644u) << "the umask applies to a new file";

  const std::string kept = tmp.write("kept", "old");
  // 0600 differs from the 0644 of a fresh file, so bits lost in the replacement would show.
  ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
  ASSERT_TRUE(writeFileAtomic(kept, "new"));
  EXPECT_EQ(modeOf(kept), 0600u) << "an existing file keeps its own bits";
  EXPECT_EQ(readFile(kept), "new");
}

TEST(PosixFs, WriteFileAtomicThroughALinkKeepsTheLink) {
  TempDir tmp;
  const std::string real = tmp.write("dotfiles/state.json", "old");
  const std::string link = tmp.path("state.json");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(writeFileAtomic(link, "new"));
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it. Replacing the link by a regular
  // file would fail here and leave "old" in the real file.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(real), "new");
}

}  // namespace
}  // namespace recomp::sys
