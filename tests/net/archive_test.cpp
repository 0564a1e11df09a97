// Unpacking: the top folder dropped, every name checked before anything is written, the commit
// named by the archive's comment, every entry's data checked.
#include "net/archive.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/paths.h"
#include "net/archive_support.h"
#include "net/zip_directory.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace recomp::net {
namespace {

using test::readAll;
using test::repeat;
using test::TempDir;
using test::tree;
using test::writeZip;
using test::ZipEntry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using test::folderMode;
using test::linkMode;

// The lambda takes unsigned char because std::toupper is undefined for negative values other than
// EOF, which a plain char can hold.
std::string upper(std::string s) {
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

class Unzip : public ::testing::Test {
 protected:
  // Writes an archive of `entries` (with `comment`) and unpacks it into `dest`.
  Status unpack(const std::vector<ZipEntry>& entries, std::string_view commit = {},
                const std::string& comment = test::archiveCommit) {
    EXPECT_TRUE(writeZip(zipPath, entries, comment));
    return unzip(zipPath, dest, commit, "owner/name");
  }

  // Everything in the test's folder apart from the archive: what the unpacking wrote.
  std::vector<std::string> written() const {
    auto all = tree(tmp.path());
    std::erase(all, "a.zip");
    return all;
  }

  // tmp has to stay declared before the two paths, since members are initialised in declaration
  // order and both paths are made from it.
  TempDir tmp;
  std::string zipPath = tmp.path("a.zip");
  std::string dest = tmp.path("dest");
};

TEST_F(Unzip, DropsTheTopFolder) {
  const auto s = unpack({{"top/", "", folderMode},
                         {"top/a/", "", folderMode},
                         {"top/a/b.txt", "bee"},
                         {"top/c/d/e.txt", "no folder entries before it"},
                         {"top/empty/", "", folderMode}});
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(tree(dest), ElementsAre("a/", "a/b.txt", "c/", "c/d/", "c/d/e.txt", "empty/"));
  EXPECT_EQ(readAll(dest + "/a/b.txt"), "bee");
  EXPECT_EQ(readAll(dest + "/c/d/e.txt"), "no folder entries before it");
}

TEST_F(Unzip, TheTopFolderAloneMakesAnEmptyFolder) {
  const auto s = unpack({{"top/", "", folderMode}});
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(written(), ElementsAre("dest/"));
}

TEST_F(Unzip, OverwritesItsOwnFilesAndLeavesOthers) {
  // The old text is longer than the new one, so a file overwritten without being truncated would
  // keep a tail of it and fail the comparison with "new".
  tmp.write("dest/a/b.txt", "an older and much longer text");
  tmp.write("dest/a/mine.txt", "made by the last setup");
  tmp.write("dest/build.log", "kept");
  const auto s = unpack({{"top/a/b.txt", "new"}, {"top/c.txt", "c"}});
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(readAll(dest + "/a/b.txt"), "new");
  EXPECT_EQ(readAll(dest + "/a/mine.txt"), "made by the last setup");
  EXPECT_EQ(readAll(dest + "/build.log"), "kept");
  EXPECT_THAT(tree(dest), ElementsAre("a/", "a/b.txt", "a/mine.txt", "build.log", "c.txt"));
}

TEST_F(Unzip, SkipsSymbolicLinksAndGoesOn) {
  // A link is never created, so a later entry below its name gets a real folder instead of
  // being written through the link.
  const auto s = unpack({{"top/up", "../../..", linkMode},
                         {"top/etc", "/etc", linkMode},
                         {"top/etc/x.txt", "inside"},
                         {"top/after.txt", "after"}});
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(written(), ElementsAre("dest/", "dest/after.txt", "dest/etc/", "dest/etc/x.txt"));
  EXPECT_EQ(readAll(dest + "/etc/x.txt"), "inside");
}

// Names that would land outside the folder, or on the folder itself.
TEST_F(Unzip, NameOutsideTheFolderWritesNothing) {
  const std::vector<std::string> bad = {
      "top/../x",
      "top/..",
      "top/../",
      "top/.",
      "top/./",
      "top/a/..",
      "top/a/../../x",
      "top/" + repeat("a/../", 50) + "../x",
      "top/" + repeat("d/", 40) + repeat("../", 41) + "x",
      "top/../dest-sibling/x",  // shares the folder's name as a prefix
  };
  for (const auto& name : bad) {
    SCOPED_TRACE(name);
    TempDir scratch;
    const std::string zip = scratch.path("a.zip");
    const std::string into = scratch.path("dest");
    ASSERT_TRUE(writeZip(zip, {{"top/", "", folderMode},
                               {"top/ok.txt", "ok"},
                               {"top/sub/", "", folderMode},
                               {name, "x", name.ends_with('/') ? folderMode : 0100644},
                               {"top/later.txt", "later"}}));
    const auto s = unzip(zip, into);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), name + ": a path outside the folder");
    EXPECT_EQ(s.error().fault(), Fault::source);
    EXPECT_THAT(tree(scratch.path()), ElementsAre("a.zip"));
  }
}

TEST_F(Unzip, NamesTheFirstBadEntryInArchiveOrder) {
  const struct {
    std::vector<std::string> names;
    std::string first;
  } cases[] = {
      {{"top/ok.txt", "top/../first", "top/../../second"}, "top/../first"},
      {{"top/ok.txt", "top/../../second", "top/../first"}, "top/../../second"},
      {{"top/a/../../x", "top/ok.txt", "top/."}, "top/a/../../x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<ZipEntry> entries;
    entries.reserve(c.names.size());
    for (const auto& n : c.names)
      entries.push_back({n, "x"});
    const auto s = unpack(entries);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), c.first + ": a path outside the folder");
    EXPECT_THAT(written(), IsEmpty());
  }
}

TEST_F(Unzip, BadNameAfterManyGoodOnesStillWritesNothing) {
  tmp.write("dest/kept.txt", "kept");
  std::vector<ZipEntry> entries;
  entries.reserve(201);
  for (int i = 0; i < 200; ++i) {
    entries.push_back({"top/f" + std::to_string(i) + "/file.txt", "data"});
  }
  entries.push_back({"top/../escape.txt", "x"});
  const auto s = unpack(entries);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "top/../escape.txt: a path outside the folder");
  EXPECT_THAT(written(), ElementsAre("dest/", "dest/kept.txt"));
}

// Enough entries for the unpacking to be shared out; ten of them cannot be written, since a
// file stands where their folder would go. The earliest in archive order is reported, and
// everything before it is on disk, however the work was shared.
TEST_F(Unzip, FirstEntryThatCannotBeWrittenIsReported) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 300; ++i) {
    if (i >= 150 && i < 160) {
      const std::string blocker = "blocker" + std::to_string(i);
      tmp.write("dest/" + blocker, "a file, not a folder");
      entries.push_back({"top/" + blocker + "/x.txt", "x"});
    }
    entries.push_back({"top/d" + std::to_string(i % 7) + "/f" + std::to_string(i), "data"});
  }
  ASSERT_TRUE(writeZip(zipPath, entries));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const auto s = unzip(zipPath, dest);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().message(), StartsWith("mkdir " + joinPath({dest, "blocker150"}) + ":"));
    EXPECT_EQ(s.error().fault(), Fault::destination);
    for (int i = 0; i < 150; ++i) {
      const std::string file = dest + "/d" + std::to_string(i % 7) + "/f" + std::to_string(i);
      ASSERT_EQ(readAll(file), "data") << file;
    }
  }
}

// Names that look odd but resolve inside the folder.
TEST_F(Unzip, OddNamesThatStayInside) {
  // Dropping "top/" from "top//etc/x" leaves "/etc/x", which would name a place at the root of the
  // file system if it were taken as a path of its own.
  const struct {
    std::string name;
    std::string lands;  // relative to dest
  } cases[] = {
      {"top//etc/x", "etc/x"},  // a doubled slash does not make the name absolute
      {"top///etc//passwd", "etc/passwd"},
      {"top/a/../b", "b"},
      {"top/./c", "c"},
      {"top/a/./b/../c.txt", "a/c.txt"},
      {"top/../dest/back-in", "back-in"},  // leaves and re-enters the folder by its name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir scratch;
    const std::string zip = scratch.path("a.zip");
    // The folder has to be called dest, because the last case climbs out with ".." and comes back
    // in by that name.
    const std::string into = scratch.path("dest");
    ASSERT_TRUE(writeZip(zip, {{c.name, "content"}}));
    const auto s = unzip(zip, into);
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(readAll(into + "/" + c.lands), "content");
    for (const auto& path : tree(scratch.path())) {
      EXPECT_TRUE(path == "a.zip" || path.starts_with("dest/")) << path;
    }
  }
}

// A source archive is one top folder with the commit as its comment; anything else is refused
// before a byte is written, and is the archive's fault.
TEST_F(Unzip, WhatIsNotTheSourceArchiveWritesNothing) {
  const std::string commit = "0123456789abcdef0123456789abcdef01234567";
  const std::string other = "fedcba9876543210fedcba9876543210fedcba98";
  const std::vector<ZipEntry> one = {{"top/", "", folderMode}, {"top/a.txt", "a"}};
  const struct {
    std::string what;
    std::string ref;
    std::string comment;
    std::vector<ZipEntry> entries;
    bool accepted;
  } cases[] = {
      {"the commit", commit, commit, one, true},
      {"the commit in capitals", commit, upper(commit), one, true},
      {"asked in capitals", upper(commit), commit, one, true},
      {"a branch, any commit", "main", other, one, true},
      {"a tag, any commit", "v1.2.0", other, one, true},
      {"an abbreviated commit, any commit", commit.substr(0, 12), other, one, true},
      {"another commit", commit, other, one, false},
      {"another commit, asked in capitals", upper(commit), other, one, false},
      {"no comment", commit, "", one, false},
      {"no comment, a branch", "main", "", one, false},
      {"a comment that is no commit", commit, "made by hand", one, false},
      {"a commit cut short", "main", other.substr(0, 39), one, false},
      {"a commit and more", commit, commit + "\n", one, false},
      {"a second top folder",
       commit,
       commit,
       {{"top/", "", folderMode}, {"top/setup.sh", "port"}, {"other/setup.sh", "evil"}},
       false},
      {"a second top folder first",
       commit,
       commit,
       {{"other/setup.sh", "evil"}, {"top/setup.sh", "port"}},
       false},
      {"a file beside the top folder",
       commit,
       commit,
       {{"top/a.txt", "a"}, {"README", "x"}},
       false},
      {"a file alone", commit, commit, {{"README", "x"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const std::string zip = scratch.path("a.zip");
    const std::string into = scratch.path("dest");
    ASSERT_TRUE(writeZip(zip, c.entries, c.comment));
    const auto s = unzip(zip, into, c.ref, "owner/name");
    if (c.accepted) {
      ASSERT_TRUE(s) << s.error().message();
      EXPECT_EQ(readAll(into + "/a.txt"), "a");
    } else {
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().message(), "not the source archive of owner/name at " + c.ref);
      EXPECT_EQ(s.error().fault(), Fault::source);
      EXPECT_THAT(tree(scratch.path()), ElementsAre("a.zip"));
    }
  }
}

// Small archives are written by one worker, large ones by two: either way the caller hears of
// every file once, in order, from 0 up to the number of files (folders and links not counted).
TEST_F(Unzip, TellsHowManyFilesAreWritten) {
  for (const int files : {3, 500}) {
    SCOPED_TRACE(files);
    std::vector<ZipEntry> entries{{"top/", "", folderMode}, {"top/link", "elsewhere", linkMode}};
    for (int i = 0; i < files; ++i)
      entries.push_back({"top/d" + std::to_string(i % 9) + "/f" + std::to_string(i), "data"});
    ASSERT_TRUE(writeZip(zipPath, entries));
    std::vector<std::size_t> counts;
    std::atomic<bool> inside{false};
    bool overlapped = false;
    const auto s =
        unzip(zipPath, dest, {}, {}, nullptr, [&](std::size_t written, std::size_t total) {
          if (inside.exchange(true)) overlapped = true;
          EXPECT_EQ(total, static_cast<std::size_t>(files));
          counts.push_back(written);
          inside = false;
        });
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(files) + 1);
    for (std::size_t i = 0; i < counts.size(); ++i)
      ASSERT_EQ(counts[i], i);
  }
}

TEST_F(Unzip, DataThatFailsItsIntegrityCheckIsAnError) {
  std::string payload;
  for (int i = 0; payload.size() < 8192; ++i)
    payload += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(writeZip(zipPath, {{"top/good.txt", "fine"}, {"top/bad.txt", payload}}));
  ASSERT_TRUE(test::storeEntries(zipPath));
  std::string bytes = readAll(zipPath);
  const auto at = bytes.find(payload);
  ASSERT_NE(at, std::string::npos) << "the entry is not stored as it is";
  bytes[at + payload.size() / 2] ^= 0x20;
  std::ofstream(zipPath, std::ios::binary | std::ios::trunc) << bytes;

  const auto s = unzip(zipPath, dest);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), HasSubstr("CRC"));
  EXPECT_EQ(s.error().fault(), Fault::source);
}

TEST_F(Unzip, FileThatIsNoZipIsTheReadersError) {
  ASSERT_TRUE(writeZip(zipPath, {{"top/a.txt", "a"}, {"top/b.txt", "b"}}));
  // A zip file keeps its directory at the end, so the first half of a valid one has lost the part
  // a reader needs to find the entries.
  const std::string whole = readAll(zipPath);
  const struct {
    std::string what;
    std::string bytes;
  } cases[] = {
      {"text", "this is not an archive\n"},
      {"empty", ""},
      {"cut short", whole.substr(0, whole.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const std::string path = scratch.write("x.zip", c.bytes);
    const auto s = unzip(path, scratch.path("dest"));
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().message(), StartsWith("zip: "));
    EXPECT_THAT(tree(scratch.path()), ElementsAre("x.zip"));
  }
  // For a missing archive only the failure and the untouched folder are checked, not the wording
  // of the error.
  const auto missing = unzip(tmp.path("missing.zip"), dest);
  ASSERT_FALSE(missing);
  EXPECT_THAT(written(), IsEmpty());
}

// An entry whose data runs past the size it declares (a few bytes that inflate to a mebibyte)
// or stops short of it is a damaged archive; no more than the declared bytes are written.
TEST_F(Unzip, DataThatDisagreesWithItsDeclaredSizeIsADamagedArchive) {
  const std::string big(1 << 20, 'z');
  const struct {
    std::uint32_t declared;
    std::string error;
  } cases[] = {
      {10, "top/big.bin: damaged archive: more data than the 10 bytes it declares"},
      {2 << 20, "top/big.bin: damaged archive: 1048576 bytes of data where it declares 2097152"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    TempDir scratch;
    const std::string zip = scratch.path("a.zip");
    ASSERT_TRUE(writeZip(zip, {{"top/big.bin", big}}));
    std::string bytes = readAll(zip);
    ASSERT_TRUE(test::setDeclaredSize(bytes, "top/big.bin", c.declared));
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    const auto s = unzip(zip, scratch.path("dest"));
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), c.error);
    EXPECT_EQ(s.error().fault(), Fault::source);
    EXPECT_LE(readAll(scratch.path("dest/big.bin")).size(), c.declared);
  }
}

// Small entries are inflated whole, large ones as a stream; a damaged entry reads the same
// either way, and nothing of it is written beyond what it declares.
TEST_F(Unzip, ADamagedEntryIsNamedAlikeWholeOrStreamed) {
  const auto text = [](std::size_t size) {
    std::string t;
    for (int i = 0; t.size() < size; ++i)
      t += "line " + std::to_string(i * 7919 % 100003) + " of the source\n";
    t.resize(size);
    return t;
  };
  for (const std::size_t size : {std::size_t{8192}, std::size_t{ZipReader::wholeLimit + 65536}}) {
    const std::string data = text(size);
    const auto n = static_cast<std::uint32_t>(size);
    const struct {
      const char* what;
      test::EntryField field;
      std::uint32_t value;  // 0: half the packed size
      std::string error;
    } cases[] = {
        {"CRC", test::EntryField::crc, 1, "CRC error"},
        {"smaller", test::EntryField::size, n - 100,
         fmt::format("more data than the {} bytes it declares", n - 100)},
        {"larger", test::EntryField::size, n + 100,
         fmt::format("{} bytes of data where it declares {}", n, n + 100)},
        {"packed data cut", test::EntryField::packedSize, 0, "its data ends early"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(fmt::format("{} bytes, {}", size, c.what));
      TempDir scratch;
      const std::string zip = scratch.path("a.zip");
      ASSERT_TRUE(writeZip(zip, {{"top/x.txt", data}}));
      std::string bytes = readAll(zip);
      std::uint32_t value = c.value;
      if (value == 0) {
        auto dir = readZipDirectory(zip);
        ASSERT_TRUE(dir);
        value = static_cast<std::uint32_t>(dir->entries.at(0).packedSize / 2);
      }
      ASSERT_TRUE(test::setEntryField(bytes, "top/x.txt", c.field, value));
      std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
      const auto s = unzip(zip, scratch.path("dest"));
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().message(), "top/x.txt: damaged archive: " + c.error);
      EXPECT_EQ(s.error().fault(), Fault::source);
      const std::string written = readAll(scratch.path("dest/x.txt"));
      EXPECT_LE(written.size(), c.field == test::EntryField::size ? c.value : size);
    }
  }
}

// The first read of an entry takes its local header with some room beyond the name that the
// central record gives; a local header that needs more, stored or deflated, small or large,
// reads as well.
TEST_F(Unzip, ALocalHeaderLongerThanItsCentralRecordSays) {
  std::string large;
  for (int i = 0; large.size() < ZipReader::wholeLimit + 100000; ++i)
    large += std::to_string(i * 7919 % 100003) + " ";
  std::vector<ZipEntry> entries;
  for (const std::uint16_t extra : {std::uint16_t{40}, std::uint16_t{3000}}) {
    for (const bool stored : {false, true}) {
      const std::string tag = std::to_string(extra) + (stored ? "-stored" : "-deflated");
      entries.push_back({.name = "top/small-" + tag,
                         .data = "small " + tag,
                         .localExtra = extra,
                         .stored = stored});
      entries.push_back(
          {.name = "top/large-" + tag, .data = large + tag, .localExtra = extra, .stored = stored});
    }
  }
  ASSERT_TRUE(writeZip(zipPath, entries));
  const auto s = unzip(zipPath, dest);
  ASSERT_TRUE(s) << s.error().message();
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(readAll(dest + "/" + e.name.substr(4)), e.data);
  }
}

std::int64_t modifiedSeconds(const std::string& path) {
  const auto t = std::filesystem::last_write_time(path);
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::file_clock::to_sys(t).time_since_epoch())
      .count();
}

// Files and folders keep their entries' times: the extended timestamp's UTC time where there is
// one, else the DOS time, which is local time; a folder's time holds once its files are in.
TEST_F(Unzip, FilesAndFoldersGetTheirEntriesTimes) {
  constexpr std::int64_t old = 1704110400;    // 2024-01-01 12:00:00 UTC
  constexpr std::int64_t older = 1600000000;  // 2020-09-13, an even second
  const auto s = unpack({{"top/", "", folderMode, old},
                         {"top/dos.c", "x", 0100644, old},
                         {"top/utc.c", "x", 0100644, old, older},
                         {"top/dir/", "", folderMode, older},
                         {"top/dir/a.c", "x", 0100644, old},
                         {"top/dir/b.c", "x", 0100644, old}});
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(modifiedSeconds(dest + "/dos.c"), old);
  EXPECT_EQ(modifiedSeconds(dest + "/utc.c"), older);
  EXPECT_EQ(modifiedSeconds(dest + "/dir/a.c"), old);
  EXPECT_EQ(modifiedSeconds(dest + "/dir"), older);
}

// Whose fault each failure is: the archive's, the folder's being written (with the path and the
// system's words), or the cancel's.
TEST_F(Unzip, EveryFailureSaysWhoseFaultItIs) {
  ASSERT_TRUE(writeZip(zipPath, {{"top/a.txt", "a"}}));
  const std::string good = readAll(zipPath);
  const struct {
    std::string what;
    std::function<void(TempDir&)> prepare;
    std::string archive;
    std::string dest;  // relative to the scratch folder
    Fault fault;
    std::string start;  // of the message; "@" stands for the scratch folder
  } cases[] = {
      {"not a zip", [](TempDir&) {}, "no archive", "dest", Fault::source, "zip: "},
      {"cut short", [](TempDir&) {}, good.substr(0, good.size() / 2), "dest", Fault::source,
       "zip: "},
      {"a folder where a file goes", [](TempDir& t) { t.write("dest/a.txt/x", ""); }, "", "dest",
       Fault::destination, "open @/dest/a.txt: "},
      {"a file where the folder goes", [](TempDir& t) { t.write("dest", "a file"); }, "", "dest",
       Fault::destination, "mkdir @/dest: "},
      {"a file above the folder", [](TempDir& t) { t.write("file", "a file"); }, "", "file/dest",
       Fault::destination, "mkdir @/file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    c.prepare(scratch);
    const std::string zip = scratch.write("in.zip", c.archive.empty() ? good : c.archive);
    const auto s = unzip(zip, joinPath({scratch.path(), c.dest}));
    ASSERT_FALSE(s);
    std::string start = c.start;
    if (const auto at = start.find('@'); at != std::string::npos) {
      start.replace(at, 1, scratch.path());
      std::ranges::replace(start, '/', pathSeparator());
    }
    EXPECT_THAT(s.error().message(), StartsWith(start));
    EXPECT_EQ(s.error().fault(), c.fault) << s.error().message();
  }

  const std::atomic<bool> cancel{true};
  const auto cancelled = unzip(zipPath, dest, {}, {}, &cancel);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().fault(), Fault::cancelled);
}

}  // namespace
}  // namespace recomp::net
