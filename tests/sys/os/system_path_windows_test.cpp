#include "sys/os/system_path_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/paths.h"
#include "support/temp_dir.h"
#include "sys/file.h"
#include "sys/fs.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

using test::TempDir;

// The current folder of the test, as the system writes it.
std::string currentFolder() {
  std::wstring buffer(32768, L'\0');
  buffer.resize(GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()));
  if (buffer.size() > 3 && buffer.back() == L'\\') buffer.pop_back();
  return narrow(buffer);
}

TEST(SystemPath, ExtendedLengthFormOfEveryPath) {
  const std::string here = currentFolder();
  const struct {
    std::string path, system;
  } cases[] = {
      {"C:\\Games\\Doom", "\\\\?\\C:\\Games\\Doom"},
      {"c:/Games/./a/../Doom", "\\\\?\\c:\\Games\\Doom"},
      {"C:\\a\\..\\..\\b", "\\\\?\\C:\\b"},
      {"C:\\", "\\\\?\\C:\\"},
      {"C:\\Spiele\\R&B \xC3\x9C \xE6\x97\xA5\xE6\x9C\xAC",
       "\\\\?\\C:\\Spiele\\R&B \xC3\x9C \xE6\x97\xA5\xE6\x9C\xAC"},
      {"\\\\server\\share\\a\\..\\b", "\\\\?\\UNC\\server\\share\\b"},
      {"//server/share/x", "\\\\?\\UNC\\server\\share\\x"},
      // Already extended-length: the system reads it as written, so it stays as written.
      {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
      {"\\\\?\\UNC\\server\\share\\x", "\\\\?\\UNC\\server\\share\\x"},
      {"\\??\\C:\\x", "\\??\\C:\\x"},
      // Devices are no files to prefix.
      {"\\\\.\\pipe\\recomp", "\\\\.\\pipe\\recomp"},
      // Relative paths are completed from the current folder first.
      {"a\\b\\..\\c", "\\\\?\\" + here + "\\a\\c"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto system = systemPath(c.path);
    ASSERT_TRUE(system);
    EXPECT_EQ(narrow(*system), c.system);
  }
  EXPECT_FALSE(systemPath(std::string("C:\\a\0b", 7)));
}

// Wine does not enforce the 260-character limit, so this shows that every operation works on
// the extended-length form at a depth where Windows needs it.
TEST(SystemPath, FilesPast260Characters) {
  TempDir tmp;
  std::string deep = tmp.path();
  while (deep.size() < 300)
    deep = joinPath({deep, "a-folder-name-of-forty-characters-length"});
  ASSERT_GT(deep.size(), 300U);
  ASSERT_TRUE(makeDirs(deep));
  EXPECT_TRUE(isDir(deep));

  const std::string file = joinPath({deep, "file.txt"});
  const std::string moved = joinPath({deep, "moved.txt"});
  ASSERT_TRUE(writeFileAtomic(file, "bytes"));
  EXPECT_EQ(fileSize(file), 5U);
  ASSERT_TRUE(renameFile(file, moved));
  EXPECT_FALSE(fileExists(file));
  EXPECT_EQ(readFile(moved), "bytes");
  ASSERT_TRUE(setMode(moved, 0444));
  ASSERT_TRUE(setMode(moved, 0644));
  ASSERT_EQ(listDir(deep).size(), 1U);
  EXPECT_TRUE(removeFile(moved));
  EXPECT_FALSE(fileExists(moved));
  EXPECT_TRUE(listDir(deep).empty());
}

}  // namespace
}  // namespace recomp::sys
