// The dialog programs as stand-ins on a PATH of our own: what each is asked and what its answer
// gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/dialog_stand_ins_posix.h"
#include "support/temp_dir.h"
#include "sys/folder_dialog.h"

namespace recomp::sys {
namespace {

namespace fs = std::filesystem;

// Gives each test a PATH with a single, empty folder, so installed dialog programs stay out of
// reach and only those a test writes with dialog() can be found.
class FolderDialog : public ::testing::Test {
 protected:
  // A dialog program that records its arguments, prints `answer` and ends with `status`.
  void dialog(const std::string& name, const std::string& answer, int status = 0) {
    test::writeAnsweringDialog(tmp, name, answer, status);
  }

  // Has to stand before path, whose initializer makes the bin folder in it; it is also destroyed
  // after path.
  test::TempDir tmp;
  test::EnvOverride path{"PATH", tmp.mkdir("bin")};
};

TEST_F(FolderDialog, ZenityFirstThenKdialogEachAskedInItsOwnWay) {
  struct Case {
    const char* name;
    bool zenity, kdialog;
    // The recorded arguments, one on each line. For zenity /srv/games becomes /srv/games/, because
    // without the separator it would open /srv with games selected; /srv/ gets no second one.
    std::string start, args;
  } const cases[] = {
      {"zenity opens a folder, not a file in it", true, false, "/srv/games",
       "--file-selection\n--directory\n--title=Pick\n--filename=/srv/games/\n"},
      {"zenity and a folder with its separator", true, false, "/srv/",
       "--file-selection\n--directory\n--title=Pick\n--filename=/srv/\n"},
      {"zenity without a start", true, false, "", "--file-selection\n--directory\n--title=Pick\n"},
      {"zenity before kdialog", true, true, "", "--file-selection\n--directory\n--title=Pick\n"},
      {"kdialog", false, true, "/srv/games", "--title\nPick\n--getexistingdirectory\n/srv/games\n"},
      {"kdialog without a start", false, true, "", "--title\nPick\n--getexistingdirectory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the programs of the case before, or an old zenity would answer in the kdialog cases.
    fs::remove_all(tmp.path("bin"));
    tmp.mkdir("bin");
    if (c.zenity) dialog("zenity", "/chosen/\n");
    if (c.kdialog) dialog("kdialog", "/chosen/\n");
    const auto chosen = chooseFolder("Pick", c.start, activeWindow());
    ASSERT_TRUE(chosen) << chosen.error().message();
    EXPECT_EQ(*chosen, "/chosen");
    EXPECT_EQ(test::readAll(tmp.path("args")), c.args);
  }
}

// A cancelled or failed dialog is a successful result without a folder, not an error, so only the
// inner optional differs between cases. "//" trims to nothing and gives none, while "/" stays the
// root.
TEST_F(FolderDialog, NoFolderWhenTheAnswerLeavesNone) {
  struct Case {
    const char* name;
    std::string answer;
    int status;
    std::optional<std::string> folder;
  } const cases[] = {
      {"a failed dialog, even with an answer", "/srv/games", 1, std::nullopt},
      {"a cancelled dialog", "", 1, std::nullopt},
      {"an empty answer", " \n", 0, std::nullopt},
      {"a lone separator pair", "//\n", 0, std::nullopt},
      {"a lone slash", "/\n", 0, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the kdialog of the case before; zenity is not written here, so kdialog gets the
    // question.
    dialog("kdialog", c.answer, c.status);
    const auto chosen = chooseFolder("Pick", "", nullptr);
    ASSERT_TRUE(chosen) << chosen.error().message();
    EXPECT_EQ(*chosen, c.folder);
  }
}

TEST_F(FolderDialog, WithoutADialogProgramItFailsNamingWhatToInstall) {
  const auto chosen = chooseFolder("Pick", "", nullptr);
  ASSERT_FALSE(chosen);
  EXPECT_EQ(chosen.error().message(),
            "No folder dialog here: install zenity or kdialog to choose a folder.");
}

}  // namespace
}  // namespace recomp::sys
