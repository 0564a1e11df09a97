// Unpacking on Windows, where a backslash in an entry's name separates folders, only the
// owner's write bit of a mode counts, and names that differ in letter case are one file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "net/archive.h"
#include "net/archive_support.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "sys/os/handle_windows.h"
#include "sys/os/utf16.h"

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

// A junction at `at` to the folder `target`, as mklink /J makes one; false when the system
// refuses.
bool makeJunction(const std::filesystem::path& at, const std::filesystem::path& target) {
  std::filesystem::create_directory(at);
  const sys::Handle h{CreateFileW(at.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr)};
  if (!h) return false;
  const std::wstring substitute = L"\\??\\" + target.wstring();
  const std::wstring print = target.wstring();
  // The mount point's reparse data: tag, length, then the two names, each ended by a NUL.
  struct MountPoint {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    WCHAR names[1024];
  } data{};
  data.tag = IO_REPARSE_TAG_MOUNT_POINT;
  data.substituteLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  data.printOffset = static_cast<WORD>(data.substituteLength + sizeof(WCHAR));
  data.printLength = static_cast<WORD>(print.size() * sizeof(WCHAR));
  std::memcpy(data.names, substitute.c_str(), data.substituteLength);
  std::memcpy(reinterpret_cast<char*>(data.names) + data.printOffset, print.c_str(),
              data.printLength);
  data.dataLength = static_cast<WORD>(8 + data.printOffset + data.printLength + sizeof(WCHAR));
  DWORD returned = 0;
  return DeviceIoControl(h.get(), FSCTL_SET_REPARSE_POINT, &data, 8 + data.dataLength, nullptr, 0,
                         &returned, nullptr) != 0;
}

bool makeSymbolicLink(const std::filesystem::path& at, const std::filesystem::path& target,
                      bool folder) {
  const DWORD flags =
      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  return CreateSymbolicLinkW(at.wstring().c_str(), target.wstring().c_str(), flags) != 0;
}

// Whether `p` is a reparse point itself (not followed).
bool isReparsePoint(const std::filesystem::path& p) {
  const DWORD attributes = GetFileAttributesW(p.wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Junctions, symbolic links and hard links placed before the unpacking: what they lead to stays
// as it was, and each entry ends as a real file or folder in their place. Where the system
// cannot place one (Wine 8 makes neither junctions nor symbolic links) the case says so and is
// left out.
TEST(UnzipLinks, ReparsePointsInTheFolderAreReplacedNeverFollowed) {
  namespace fs = std::filesystem;
  const struct {
    std::string what;
    std::function<bool(const fs::path& dest, const fs::path& outside)> place;
    std::vector<ZipEntry> entries;  // below "top/"
    std::string link;               // where it was placed, below dest ("" for dest itself)
  } cases[] = {
      {"a junction to the game folder where a folder goes",
       [](const fs::path& d, const fs::path& o) {
         return makeJunction(d / "gamedata", o / "game");
       },
       {{"gamedata/save.dat", "the archive's"}},
       "gamedata"},
      {"a junction where a file goes",
       [](const fs::path& d, const fs::path& o) { return makeJunction(d / "AUD.EXE", o / "game"); },
       {{"AUD.EXE", "the archive's"}},
       "AUD.EXE"},
      {"the build folder itself a junction",
       [](const fs::path& d, const fs::path& o) {
         fs::remove_all(d);
         return makeJunction(d, o / "game");
       },
       {{"save.dat", "the archive's"}},
       ""},
      {"a folder link to the game folder where a folder goes",
       [](const fs::path& d, const fs::path& o) {
         return makeSymbolicLink(d / "gamedata", o / "game", true);
       },
       {{"gamedata/save.dat", "the archive's"}},
       "gamedata"},
      {"a file link to a game file where a file goes",
       [](const fs::path& d, const fs::path& o) {
         return makeSymbolicLink(d / "AUD.EXE", o / "game" / "AUD.EXE", false);
       },
       {{"AUD.EXE", "the archive's"}},
       "AUD.EXE"},
      {"a hard link of a game file where a file goes",
       [](const fs::path& d, const fs::path& o) {
         return CreateHardLinkW((d / "AUD.EXE").wstring().c_str(),
                                (o / "game" / "AUD.EXE").wstring().c_str(), nullptr) != 0;
       },
       {{"AUD.EXE", "the archive's"}},
       "-"},  // a hard link is no reparse point
  };
  std::vector<std::string> unsupported;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const fs::path dest = scratch.path("dest");
    const fs::path outside = scratch.path("outside");
    scratch.write("outside/game/AUD.EXE", "the user's game");
    scratch.write("outside/game/save.dat", "the user's save");
    fs::create_directories(dest);
    if (!c.place(dest, outside)) {
      unsupported.push_back(c.what + ": error " + std::to_string(GetLastError()));
      continue;
    }
    // Wine 8 answers success to CreateSymbolicLinkW and makes nothing.
    if (c.link != "-" && !isReparsePoint(c.link.empty() ? dest : dest / c.link)) {
      unsupported.push_back(c.what + ": made no reparse point");
      continue;
    }
    std::vector<ZipEntry> entries{{"top/", "", test::folderMode}};
    for (const auto& e : c.entries)
      entries.push_back({"top/" + e.name, e.data, e.mode});
    for (int i = 0; i < 80; ++i)
      entries.push_back({"top/pad" + std::to_string(i % 5) + "/f" + std::to_string(i), "pad"});
    ASSERT_TRUE(writeZip(scratch.path("a.zip"), entries));
    const auto s = unzip(scratch.path("a.zip"), dest.string());
    ASSERT_TRUE(s) << s.error().message();

    EXPECT_THAT(tree(outside.string()), ElementsAre("game/", "game/AUD.EXE", "game/save.dat"));
    EXPECT_EQ(readAll((outside / "game/AUD.EXE").string()), "the user's game");
    EXPECT_EQ(readAll((outside / "game/save.dat").string()), "the user's save");
    EXPECT_FALSE(isReparsePoint(dest));
    for (const auto& e : c.entries) {
      EXPECT_FALSE(isReparsePoint(dest / e.name)) << e.name;
      EXPECT_EQ(readAll((dest / e.name).string()), e.data) << e.name;
    }
  }
  for (const auto& u : unsupported)
    std::cerr << "not placed: " << u << "\n";
}

}  // namespace
}  // namespace recomp::net
