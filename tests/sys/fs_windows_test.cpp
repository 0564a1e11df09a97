/*
 * Checks the file-system calls where Windows has rules of its own: names in UTF-16, two
 * separators, sharing modes on open files and symbolic links. Paths are UTF-8 strings throughout,
 * and widen converts them where a test calls the Windows API directly, either to set up a
 * condition or to confirm a result independently. As each test works in its own TempDir, a
 * complete listing through sortedNames also reveals leftover files.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/paths.h"
#include "support/temp_dir.h"
#include "sys/fs.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

using test::TempDir;

// The added slash puts the isDir flag into the compared text. It cannot be confused with part of a
// name, because Windows allows no slash in file names.
std::vector<std::string> sortedNames(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries)
    names.push_back(e.name + (e.isDir ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WindowsFs, NamesOutsideTheAnsiCodePage) {
  TempDir tmp;
  const std::string folderName = "Spi\xC3\xA9le \xCE\xB1\xCE\xB2 \xE6\x97\xA5\xE6\x9C\xAC";
  // The first character lies outside the BMP, so its UTF-16 form is a surrogate pair and not a
  // single unit.
  const std::string fileName = "\xF0\x9F\x8E\xAE save.json";
  const std::string folder = joinPath({tmp.path(), folderName, "inner"});
  ASSERT_TRUE(makeDirs(folder));
  const std::string file = joinPath({folder, fileName});
  ASSERT_TRUE(writeFileAtomic(file, "bytes"));

  EXPECT_TRUE(isDir(folder));
  EXPECT_TRUE(fileExists(file));
  EXPECT_EQ(readFile(file), "bytes");
  EXPECT_EQ(sortedNames(listDir(tmp.path())), std::vector<std::string>{folderName + "/"});
  EXPECT_EQ(sortedNames(listDir(folder)), std::vector<std::string>{fileName});
  // The system sees the same names.
  EXPECT_NE(GetFileAttributesW(widen(file).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsFs, BothSeparatorsAndTrailingSeparators) {
  TempDir tmp;
  // The same folder spelled with forward slashes. Each step below creates through one spelling and
  // looks through the other, or adds a trailing separator.
  std::string slashed = tmp.path();
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  ASSERT_TRUE(makeDirs(slashed + "/a/b/"));
  EXPECT_TRUE(isDir(tmp.path() + "\\a\\b"));
  EXPECT_TRUE(isDir(slashed + "/a/b/"));
  ASSERT_TRUE(writeFileAtomic(slashed + "/a/b/f.txt", "x"));
  EXPECT_TRUE(fileExists(tmp.path() + "\\a\\b\\f.txt"));
  EXPECT_EQ(sortedNames(listDir(slashed + "/a/")), std::vector<std::string>{"b/"});
  EXPECT_EQ(sortedNames(listDir(tmp.path() + "\\a\\b\\")), std::vector<std::string>{"f.txt"});
}

TEST(WindowsFs, PathsWithNulNameNothing) {
  TempDir tmp;
  const std::string file = tmp.write("f", "x");
  // The length of 5 counts the leading NUL, which would otherwise end the literal at once and
  // append nothing.
  const std::string withNul = file + std::string("\0tail", 5);
  EXPECT_FALSE(fileExists(withNul));
  EXPECT_FALSE(isDir(tmp.path() + std::string("\0", 1)));
  EXPECT_TRUE(listDir(tmp.path() + std::string("\0", 1)).empty());
  EXPECT_FALSE(readFile(withNul));
  EXPECT_FALSE(writeFileAtomic(withNul, "y"));
  EXPECT_FALSE(makeDirs(withNul));
  // The refused write of "y" must not have reached the file named by the part before the NUL.
  EXPECT_EQ(readFile(file), "x");
}

TEST(WindowsFs, ErrorMessagesNameTheOperationPathAndReason) {
  TempDir tmp;
  const std::string missing = tmp.path("missing.txt");
  const auto read = readFile(missing);
  ASSERT_FALSE(read);
  const std::string& message = read.error().message();
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(message.rfind("open " + missing + ": ", 0), 0u) << message;
  EXPECT_GT(message.size(), ("open " + missing + ": ").size()) << "the system's reason follows";
  // Windows' own message texts commonly end in a line break, which must not get into the error.
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;

  const std::string file = tmp.write("file");
  const auto made = makeDirs(file);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message().rfind("mkdir " + file + ": ", 0), 0u) << made.error().message();
}

TEST(WindowsFs, AFailedReplacementKeepsTheOldFileAndNoTemporaryFile) {
  // A reader that does not share deletion blocks the final move, after the bytes were written.
  TempDir tmp;
  const std::string path = tmp.write("state.json", "old");
  const HANDLE reader =
      CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const auto written = writeFileAtomic(path, "new");
  // Closed before the assertions, since a fatal one returns from the test at once and the handle
  // would stay open, keeping state.json from being deleted.
  CloseHandle(reader);
  ASSERT_FALSE(written);
  // The "rename " prefix shows that the final move failed, not the writing of the bytes before it.
  EXPECT_EQ(written.error().message().rfind("rename ", 0), 0u) << written.error().message();
  EXPECT_EQ(readFile(path), "old");
  EXPECT_EQ(sortedNames(listDir(tmp.path())), std::vector<std::string>{"state.json"});
}

TEST(WindowsFs, LinksAreFollowedByQueriesButNotByListing) {
  TempDir tmp;
  const std::string folder = tmp.mkdir("real");
  const std::string file = tmp.write("real/target.txt", "through the link");
  const std::string folderLink = tmp.path("folder-link");
  const std::string fileLink = tmp.path("file-link");
  constexpr DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  // The second link is tried only if the first was made. Either failure skips the test, as
  // creating links depends on the privileges and settings of the machine.
  if (!CreateSymbolicLinkW(widen(folderLink).c_str(), widen(folder).c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | unprivileged) ||
      !CreateSymbolicLinkW(widen(fileLink).c_str(), widen(file).c_str(), unprivileged)) {
    GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
  }
  if (GetFileAttributesW(widen(fileLink).c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "CreateSymbolicLinkW reported success and made nothing (Wine 8 does that)";
  }
  // Queries answer for the target: the folder link counts as a folder and the file link as a file.
  EXPECT_TRUE(isDir(folderLink));
  EXPECT_FALSE(fileExists(folderLink));
  EXPECT_TRUE(fileExists(fileLink));
  EXPECT_FALSE(isDir(fileLink));
  EXPECT_EQ(readFile(fileLink), "through the link");
  // Listing describes the link itself, so "folder-link" carries no slash although isDir has just
  // accepted it.
  EXPECT_EQ(sortedNames(listDir(tmp.path())),
            (std::vector<std::string>{"file-link", "folder-link", "real/"}));

  // Writing through the link replaces its target and leaves the link a link.
  ASSERT_TRUE(writeFileAtomic(fileLink, "new"));
  EXPECT_EQ(readFile(file), "new");
  const DWORD attributes = GetFileAttributesW(widen(fileLink).c_str());
  // GetFileAttributesW reports on the link, not its target, so the reparse bit proves that the
  // link survived. INVALID_FILE_ATTRIBUTES has all bits set and would pass the bit test alone,
  // hence the separate comparison.
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace
}  // namespace recomp::sys
