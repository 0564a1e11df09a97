#include "port/game_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/paths.h"
#include "port/manifest.h"
#include "support/temp_dir.h"
#include "sys/fs.h"

namespace recomp::port {
namespace {

using test::TempDir;

manifest withFiles(std::vector<std::string> files) {
  manifest m;
  m.Game.Files = std::move(files);
  return m;
}

class GameFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.write("GAME.EXE", "x");
    tmp.write("Data1.PAK");
    // Through our own writer, which takes UTF-8 names on every system.
    ASSERT_TRUE(sys::writeFileAtomic(joinPath({tmp.path(), "ÜBER.DAT"}), ""));
    tmp.write("data/level1.dat");
    tmp.write("sub/inner.pak");
    tmp.mkdir("Folder.exe");
    tmp.mkdir("MAPS");
  }
  TempDir tmp;
};

TEST_F(GameFiles, HasFile) {
  struct Case {
    const char* entry;
    bool want;
  };
  const Case cases[] = {
      // plain names: a path below the folder that exists and is not a folder
      {"GAME.EXE", true},
      {"data/level1.dat", true},
      {"data/../GAME.EXE", true},
      {"missing.exe", false},
      {"Folder.exe", false},
      {"data", false},
      // patterns: one level, letter case ignored both ways, folders never count
      {"*.EXE", true},
      {"game.*", true},
      {"*.exe", true},
      {"data?.pak", true},
      {"DATA[0-9].PAK", true},
      {"data[2-9].pak", false},
      {"[^g]*.exe", false},  // only the folder Folder.exe would fit
      {"folder.*", false},
      {"map?", false},
      {"*.dat", true},  // ÜBER.DAT at the top, not level1.dat below
      {"über.*", true},
      {"ü?er.dat", true},
      {"sub/*.pak", false},
      {"*/inner.pak", false},
      {"sub/inner.pak", true},
      {"GAME[.EXE", false},  // malformed
      {"[", false},
      // alternatives
      {"missing.exe|GAME.EXE", true},
      {"GAME.EXE|missing.exe", true},
      {"a.exe|b.exe", false},
      {"missing|*.pak", true},
      {"", false},
      {"|", false},
      {"||", false},
      {"GAME.EXE|", true},
      {"|GAME.EXE", true},
      {"missing||", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hasFile(tmp.path(), c.entry), c.want) << c.entry;
}

TEST_F(GameFiles, PlainNamesAreAsCaseSensitiveAsTheFileSystem) {
  EXPECT_EQ(hasFile(tmp.path(), "game.exe"), sys::fileExists(tmp.path("game.exe")));
}

TEST_F(GameFiles, MissingFolderSatisfiesNothing) {
  const std::string missing = tmp.path("missing");
  EXPECT_FALSE(hasFile(missing, "GAME.EXE"));
  EXPECT_FALSE(hasFile(missing, "*"));
  EXPECT_FALSE(hasFile(tmp.path("GAME.EXE"), "*"));  // a file cannot be listed
}

TEST_F(GameFiles, IsGame) {
  struct Case {
    std::vector<std::string> files;
    std::string dir;
    bool want;
  };
  const Case cases[] = {
      {{}, "", false},
      {{"GAME.EXE"}, "", false},
      {{}, tmp.path(), true},
      {{}, tmp.path("does/not/exist"), true},  // nothing is required
      {{"GAME.EXE", "*.pak", "data/level1.dat"}, tmp.path(), true},
      {{"GAME.EXE", "*.pak", "missing"}, tmp.path(), false},
      {{"missing", "GAME.EXE"}, tmp.path(), false},
      {{"GAME.EXE", ""}, tmp.path(), false},  // an empty entry fails every folder
      {{"a.exe|GAME.EXE", "x.pak|DATA?.PAK"}, tmp.path(), true},
      {{"GAME.EXE"}, tmp.path("data"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withFiles(c.files).isGame(c.dir), c.want)
        << testing::PrintToString(c.files) << " in " << c.dir;
  }
}

TEST(FilesText, Phrases) {
  struct Case {
    std::vector<std::string> files;
    std::string want;
  };
  const Case cases[] = {
      {{}, ""},
      {{"GAME.EXE"}, "GAME.EXE"},
      {{"A.EXE|a.exe|B.EXE|b.exe", "DATA?.PAK"}, "A.EXE or B.EXE and DATA?.PAK"},
      {{"X.EXE|x.exe|Y.EXE"}, "X.EXE or Y.EXE"},
      {{"x.exe|X.EXE"}, "x.exe"},                                  // the first form stays
      {{"A.EXE", "a.exe", "A.EXE"}, "A.EXE and a.exe and A.EXE"},  // only within an entry
      {{"ÜBER.EXE|über.exe|Ü*.PAK"}, "ÜBER.EXE or Ü*.PAK"},
      {{"A||B"}, "A or  or B"},
      {{"A|||"}, "A or "},
      {{""}, ""},
      {{"", "B"}, " and B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withFiles(c.files).filesText(), c.want) << testing::PrintToString(c.files);
  }
}

}  // namespace
}  // namespace recomp::port
