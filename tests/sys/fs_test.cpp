/*
 * Exercises the file-system calls inside a fresh TempDir per test, checking both what a call
 * returns and what it leaves on disk. The paths that TempDir's write and mkdir hand back feed
 * straight into the call under test. Changes are then observed through the same API: written or
 * renamed files are read back with readFile, and folder contents go through listDir and
 * sortedNames. Failures are expected as false or empty results, and a few tests also check the
 * error text.
 */
#include "sys/fs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/paths.h"
#include "support/temp_dir.h"

namespace recomp::sys {
namespace {

using test::TempDir;

// Sorting makes the comparison independent of the order in which the folder is listed. It compares
// bytes, so upper case comes before lower: "A.EXE", "Data", "b.pak".
std::vector<std::string> sortedNames(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const DirEntry& e : entries)
    names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Fs, IsDirAndFileExists) {
  TempDir tmp;
  tmp.write("file.txt", "x");
  tmp.write("empty");
  tmp.mkdir("folder/inner");
  // Both flags false means that the path names nothing. "file.txt/below" is such a path, since it
  // tries to pass through a regular file.
  struct Case {
    std::string path;
    bool dir;
    bool file;
  };
  const Case cases[] = {
      {tmp.path("file.txt"), false, true},
      {tmp.path("empty"), false, true},
      {tmp.path("folder"), true, false},
      {tmp.path("folder/inner"), true, false},
      {tmp.path("missing"), false, false},
      {tmp.path("file.txt/below"), false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isDir(c.path), c.dir) << c.path;
    EXPECT_EQ(fileExists(c.path), c.file) << c.path;
  }
}

TEST(Fs, ListDir) {
  TempDir tmp;
  tmp.write("A.EXE", "x");
  tmp.write("b.pak");
  tmp.mkdir("Data");
  tmp.write("Data/inside.txt");

  const auto entries = listDir(tmp.path());
  // Only direct children are listed: Data/inside.txt does not appear, and neither do the "." and
  // ".." entries.
  EXPECT_EQ(sortedNames(entries), (std::vector<std::string>{"A.EXE", "Data", "b.pak"}));
  for (const DirEntry& e : entries)
    EXPECT_EQ(e.isDir, e.name == "Data") << e.name;

  // An empty folder, a missing one, a regular file and an empty path all give the same empty list,
  // so the list alone does not tell a caller which it was.
  EXPECT_TRUE(listDir(tmp.mkdir("empty")).empty());
  EXPECT_TRUE(listDir(tmp.path("missing")).empty());
  EXPECT_TRUE(listDir(tmp.path("A.EXE")).empty());
  EXPECT_TRUE(listDir("").empty());
}

TEST(Fs, ReadFile) {
  TempDir tmp;
  // The explicit length keeps the embedded NUL, where a plain literal would end: 4 letters, CR,
  // LF, NUL, 0xFF and 4 more characters make 12. All must come back untranslated.
  const std::string bytes("line\r\n\0\xFF end", 12);
  ASSERT_EQ(readFile(tmp.write("data.bin", bytes)), bytes);
  EXPECT_EQ(readFile(tmp.write("empty")), "");

  std::string big(300000, 'q');
  // A different last byte exposes a read that loses or misplaces the tail of a large file.
  big[299999] = 'z';
  EXPECT_EQ(readFile(tmp.write("big", big)), big);

  const auto missing = readFile(tmp.path("missing"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find(tmp.path("missing")), std::string::npos);
}

TEST(Fs, ReadFileUpToALimit) {
  TempDir tmp;
  const std::string path = tmp.write("ten", "0123456789");
  struct Case {
    std::uint64_t most;
    // The limit is inclusive: ten bytes pass with a limit of 10 but fail with 9. Too large a file
    // is an error, not a shortened result.
    bool read;
  } const cases[] = {{10, true}, {11, true}, {9, false}, {0, false}};
  for (const Case& c : cases) {
    const auto bytes = readFile(path, c.most);
    EXPECT_EQ(bytes.has_value(), c.read) << c.most;
    if (bytes) {
      EXPECT_EQ(*bytes, "0123456789");
    } else {
      EXPECT_TRUE(bytes.error().message().starts_with("read " + path + ": "));
    }
  }
  // A limit of zero still admits a file with no bytes.
  EXPECT_EQ(readFile(tmp.write("empty"), 0), "");
}

TEST(Fs, MakeDirs) {
  TempDir tmp;
  const std::string deep = joinPath({tmp.path(), "a", "b", "c"});
  ASSERT_TRUE(makeDirs(deep));
  EXPECT_TRUE(isDir(deep));
  EXPECT_TRUE(makeDirs(deep)) << "an existing folder is fine";
  // Missing parents are made in one call, and doubled or trailing separators add no extra level.
  EXPECT_TRUE(makeDirs(joinPath({tmp.path(), "x"}) + "/y//"));
  EXPECT_TRUE(isDir(joinPath({tmp.path(), "x", "y"})));

  const std::string file = tmp.write("file");
  // A regular file blocks the call both as the last part of the path and as a parent.
  EXPECT_FALSE(makeDirs(file));
  EXPECT_FALSE(makeDirs(joinPath({file, "below"})));
  EXPECT_FALSE(isDir(joinPath({file, "below"})));
}

TEST(Fs, WriteFileAtomicCreatesAndReplaces) {
  TempDir tmp;
  const std::string path = joinPath({tmp.path(), "state.json"});
  ASSERT_TRUE(writeFileAtomic(path, "first"));
  EXPECT_EQ(readFile(path), "first");
  ASSERT_TRUE(writeFileAtomic(path, "second, longer"));
  EXPECT_EQ(readFile(path), "second, longer");
  ASSERT_TRUE(writeFileAtomic(path, ""));
  EXPECT_EQ(readFile(path), "");
  EXPECT_EQ(sortedNames(listDir(tmp.path())), std::vector<std::string>{"state.json"})
      << "no temporary file is left behind";
}

TEST(Fs, WriteFileAtomicFailuresLeaveNothing) {
  TempDir tmp;
  // The folder does not exist.
  EXPECT_FALSE(writeFileAtomic(joinPath({tmp.path(), "missing", "f"}), "x"));
  // The write does not create a missing parent folder on its way to failing.
  EXPECT_FALSE(isDir(tmp.path("missing")));

  // The target is a folder that holds something: the rename fails after the write.
  tmp.write("target/keep.txt", "kept");
  const auto result = writeFileAtomic(tmp.path("target"), "x");
  EXPECT_FALSE(result);
  // The listing shows that the temporary file was removed after the failed rename.
  EXPECT_EQ(sortedNames(listDir(tmp.path())), std::vector<std::string>{"target"});
  EXPECT_EQ(readFile(tmp.path("target/keep.txt")), "kept");
}

TEST(Fs, FileSize) {
  TempDir tmp;
  // An empty file has size 0, which stays distinct from the nullopt given for folders and missing
  // paths.
  EXPECT_EQ(fileSize(tmp.write("empty")), std::uint64_t{0});
  EXPECT_EQ(fileSize(tmp.write("five", "12345")), std::uint64_t{5});
  EXPECT_EQ(fileSize(tmp.mkdir("folder")), std::nullopt);
  EXPECT_EQ(fileSize(tmp.path("missing")), std::nullopt);
}

TEST(Fs, RenameFileReplacesTheTarget) {
  TempDir tmp;
  const std::string from = tmp.write("a.part", "new");
  const std::string to = tmp.write("a.zip", "old");
  ASSERT_TRUE(renameFile(from, to));
  EXPECT_EQ(readFile(to), "new");
  EXPECT_EQ(sortedNames(listDir(tmp.path())), std::vector<std::string>{"a.zip"});

  // A failed rename names both paths in its message and leaves the existing target as it was.
  const auto missing = renameFile(tmp.path("gone"), to);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message().starts_with("rename " + tmp.path("gone") + " " + to + ": "))
      << missing.error().message();
  EXPECT_EQ(readFile(to), "new");
}

// A NUL inside a path would cut it short at the system's interface: such a path names nothing,
// never the file before the NUL.
TEST(Fs, RemoveFileAndSetModeTakeNoPathWithANul) {
  TempDir tmp;
  const std::string file = tmp.write("kept", "x");
  // Passed on as a C string, this would end at the NUL and name the existing file "kept", so both
  // calls would act on the wrong file.
  const std::string cut = file + std::string(1, '\0') + "more";
  EXPECT_FALSE(removeFile(cut));
  EXPECT_FALSE(setMode(cut, 0600));
  EXPECT_TRUE(fileExists(file));

  // The same calls succeed on the plain path, so the NUL alone caused the refusals above. Removing
  // the file a second time fails, because a missing file is not counted as removed.
  EXPECT_TRUE(setMode(file, 0600));
  EXPECT_TRUE(removeFile(file));
  EXPECT_FALSE(fileExists(file));
  EXPECT_FALSE(removeFile(file));
}

}  // namespace
}  // namespace recomp::sys
