// Launch scripts found, started and put on the desktop, and files opened, with real files
// under a temporary folder and stand-ins for the desktop's programs on a PATH of our own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "support/temp_dir.h"

namespace recomp::app {
namespace {

namespace fs = std::filesystem;

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    a.m = *port::decodeManifest(R"({"title": "T", "repo": "owner/port", "play": "play-*"})");
    a.st.Root = tmp.path("root");
  }

  // A program called `name` in the folder that PATH names alone.
  void stub(const std::string& name, const std::string& script) {
    const std::string path = tmp.write("bin/" + name, "#!/bin/sh\n" + script);
    fs::permissions(path, fs::perms::owner_all);
  }

  // Polls for a file that a child writes; bounded, so a child that never writes fails here.
  std::string waitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      // The child makes the ".done" file last. Waiting for the file itself could read it between
      // its creation and the end of the writing.
      if (fs::is_regular_file(path + ".done", ec)) return test::readAll(path);
      std::this_thread::yield();
    }
    return "(not written)";
  }

  test::TempDir tmp;
  test::EnvOverride path{"PATH", tmp.mkdir("bin")};
  App a;
};

// Extensions match in any case, and only the last one counts: play-z.sh.bak is out, as is play-x
// with none. other.sh fails the manifest's "play-*". In byte order capitals come first, so play-B
// (0x42) stands before play-a (0x61) and play-b (0x62).
TEST_F(Desktop, LaunchScriptsByExtensionInByteOrder) {
  for (const char* name : {"play-b.sh", "play-B.sh", "play-a.COMMAND", "play-c.Sh", "play-x",
                           "play-y.txt", "play-z.sh.bak", "other.sh"}) {
    tmp.write(std::string{"root/port/"} + name);
  }
  tmp.mkdir("root/port/play-dir.command");  // folders count as well
  // An entry from before shows that the search replaces the list and does not add to it.
  a.launchers = {"stale"};
  a.findLaunchers();
  const std::string dir = tmp.path("root/port/");
  EXPECT_EQ(a.launchers,
            (std::vector<std::string>{dir + "play-B.sh", dir + "play-a.COMMAND", dir + "play-b.sh",
                                      dir + "play-c.Sh", dir + "play-dir.command"}));
}

// The only dot after the root's parent is in root.sh, so play-a itself has no extension and is no
// launch script.
TEST_F(Desktop, ADotInTheFoldersIsNoExtension) {
  a.st.Root = tmp.mkdir("root.sh");
  tmp.write("root.sh/port/play-a");
  a.findLaunchers();
  EXPECT_TRUE(a.launchers.empty());
}

TEST_F(Desktop, TheBuildFolderIsAFolderNotAPattern) {
  // Neighbours that the roots below would match as patterns.
  for (const char* other : {"rx", "x 1", "odd1"})
    tmp.write(std::string{other} + "/port/play-other.sh");
  // Read as patterns, "x [1]" would match "x 1", and "r?" and "r*" would match "rx"; "odd[1" and
  // "[]" have brackets that do not form a complete set. Each root must give its own script alone.
  for (const char* root : {"odd[1", "x [1]", "r?", "r*", "[]"}) {
    SCOPED_TRACE(root);
    a.st.Root = tmp.path(root);
    tmp.write(std::string{root} + "/port/play-a.sh");
    a.launchers = {"stale"};
    a.findLaunchers();
    EXPECT_EQ(a.launchers,
              std::vector<std::string>{tmp.path(std::string{root} + "/port/play-a.sh")});
  }
}

TEST_F(Desktop, PlayFindsTheScriptOfARelativeBuildRoot) {
  tmp.write("root/port/play-a.sh", "pwd -P > marker; : > marker.done\n");
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back as soon as play returns.
  // The wait below uses full paths and does not depend on it.
  fs::current_path(tmp.path());
  a.play("root/port/play-a.sh");
  fs::current_path(before);
  // pwd -P prints the folder with links resolved, so the expected path is made canonical too; the
  // temporary folder may lie behind a link.
  EXPECT_EQ(waitForFile(tmp.path("root/port/marker")),
            fs::canonical(tmp.path("root/port")).string() + "\n");
  EXPECT_EQ(a.msg, "");
}

TEST_F(Desktop, PlayRunsTheScriptInItsFolder) {
  const std::string script = tmp.write("root/port/play-a.sh",
                                       "pwd -P > marker; echo \"$RECOMP_PLAY_TEST\" >> marker; "
                                       ": > marker.done\n");
  // The variable has to be set before play starts the child, which gets its environment then. Its
  // value on the second line of the marker shows that the script inherits it.
  test::EnvOverride inherited{"RECOMP_PLAY_TEST", "inherited"};
  a.msg = "earlier";
  a.play(script);
  EXPECT_EQ(waitForFile(tmp.path("root/port/marker")),
            fs::canonical(tmp.path("root/port")).string() + "\ninherited\n");
  EXPECT_EQ(a.msg, "earlier");
}

// The folder is what is missing, not the shell: the message names both /bin/sh and the folder it
// was to start in.
TEST_F(Desktop, PlayNamesTheErrorWhenTheScriptCannotStart) {
  a.play(tmp.path("gone/play-a.sh"));
  EXPECT_EQ(a.msg,
            "Could not start it: /bin/sh in " + tmp.path("gone") + ": No such file or directory");
}

TEST_F(Desktop, OpenHandsThePathToTheOpener) {
  // printf writes the first argument without a line break, so the comparison covers exactly what
  // the opener was given. The path does not exist here and is handed over all the same.
  stub("xdg-open", "printf '%s' \"$1\" > '" + tmp.path("opened") + "'; : > '" +
                       tmp.path("opened.done") + "'\n");
  a.msg = "earlier";
  a.open(tmp.path("root/port"));
  EXPECT_EQ(waitForFile(tmp.path("opened")), tmp.path("root/port"));
  EXPECT_EQ(a.msg, "earlier");
}

TEST_F(Desktop, OpenWithoutAnOpenerSaysSoAndNamesItsPackage) {
  a.msg = "earlier";
  a.open(tmp.path("root/port"));
  EXPECT_EQ(a.msg,
            "Could not open it: \"xdg-open\": executable file not found in PATH (xdg-open comes "
            "with the xdg-utils package)");
}

// Adds two launch scripts, one with spaces and brackets in its name, and a HOME that does not
// exist yet, so that desktop() has to make the applications folder itself.
class DesktopEntries : public Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    ::umask(022);
    first = tmp.write("root/port/Night Run (recomp).sh");
    second = tmp.write("root/port/play-b.sh");
    a.launchers = {first, second};
  }

  // xdg-user-dir answers for DESKTOP with `folder` and a line break.
  void desktopFolderIs(const std::string& folder) {
    // A question for any folder but DESKTOP fails, so a wrong argument would show up as entries
    // missing from the desktop.
    stub("xdg-user-dir", "[ \"$1\" = DESKTOP ] || exit 1\necho '" + folder + "'\n");
  }

  std::string applications() const { return tmp.path("home/.local/share/applications"); }

  test::EnvOverride home{"HOME", tmp.path("home")};
  std::string first, second;
};

// The complete text of an entry while the App has no icon. The quotes around the target keep a
// path with spaces one argument.
std::string entryFor(const std::string& name, const std::string& target,
                     const std::string& folder) {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=\"" + target +
         "\"\nPath=" + folder + "\nTerminal=false\n";
}

TEST_F(DesktopEntries, InTheApplicationsMenuAndOnTheDesktop) {
  const std::string desk = tmp.mkdir("Desk top");
  // The answer ends in a slash and a line break and has a space inside, and the entries must still
  // land in that folder.
  desktopFolderIs(desk + "/");
  a.desktop();
  EXPECT_EQ(a.msg, "The shortcuts are in your applications menu and on the desktop.");
  const std::string port = tmp.path("root/port");
  for (const std::string& folder : {applications(), desk}) {
    // The file name comes from the script's name without extension: letters go to lower case and
    // each run of other characters becomes one dash, with none left at the end, so "Night Run
    // (recomp)" gives "night-run-recomp".
    const std::string night = folder + "/port-night-run-recomp.desktop";
    const std::string b = folder + "/port-play-b.desktop";
    EXPECT_EQ(test::readAll(night), entryFor("Night Run (recomp)", first, port));
    EXPECT_EQ(test::readAll(b), entryFor("play-b", second, port));
    for (const std::string& file : {night, b}) {
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      // SetUp fixes the umask at 022, so the mode does not depend on who runs the test. The
      // entries have to be executable, and the mask 07777 also rules out any special bits.
      EXPECT_EQ(st.st_mode & 07777, 0755u) << file;
    }
  }
}

TEST_F(DesktopEntries, OnlyTheApplicationsMenuWithoutADesktopFolder) {
  desktopFolderIs(tmp.path("no such folder"));
  a.desktop();
  EXPECT_EQ(a.msg, "The shortcuts are in your applications menu and on the desktop.");
  EXPECT_TRUE(fs::is_regular_file(applications() + "/port-play-b.desktop"));

  // Without xdg-user-dir at all: the same.
  fs::remove(tmp.path("bin/xdg-user-dir"));
  // The entries of the first run have to go, or they would hide a second run that wrote none. The
  // count of two is one entry for each script.
  fs::remove_all(applications());
  a.msg.clear();
  a.desktop();
  EXPECT_EQ(a.msg, "The shortcuts are in your applications menu and on the desktop.");
  EXPECT_EQ(std::distance(fs::directory_iterator(applications()), fs::directory_iterator()), 2);
}

TEST_F(DesktopEntries, FirstScriptIntoBothFoldersThenTheNextAndStopAtAFailure) {
  // The first script's entry cannot be written on the desktop: its entry in the applications
  // folder is there already, the second script's entries are never written.
  const std::string desk = tmp.mkdir("desk");
  // A folder under the entry's own name makes the open fail for every user, even one whom file
  // permissions would not stop.
  const std::string blocked = tmp.mkdir("desk/port-night-run-recomp.desktop");
  desktopFolderIs(desk);
  a.desktop();
  EXPECT_EQ(a.msg, "Could not make the shortcuts: open " + blocked + ": Is a directory");
  EXPECT_TRUE(fs::is_regular_file(applications() + "/port-night-run-recomp.desktop"));
  EXPECT_FALSE(fs::exists(applications() + "/port-play-b.desktop"));
  EXPECT_FALSE(fs::exists(desk + "/port-play-b.desktop"));
}

// The entries show the installer's icon, put into the user's icon theme, or the port's own icon
// file when the manifest names one that the build has; desktop-file-validate (Debian's
// desktop-file-utils, which scripts/bootstrap.sh installs) finds nothing wrong with them.
TEST_F(DesktopEntries, TheEntriesShowAnIconThatIsThereAndValidate) {
  // Plain strings do for images, because they are only copied into the theme and compared.
  a.icon = {.png48 = "png of 48", .png256 = "png of 256", .svg = "<svg/>"};
  const std::string themed = "Icon=forgeway-port\n";
  const std::string own = tmp.write("root/port/res/port.png", "the port's icon");
  struct Case {
    const char* name;
    std::map<std::string, std::string> icon;  // the manifest's
    std::string line;
  };
  // The manifest's own icon is used only if it is there for this system and its file is in the
  // build, and then by its full path. Otherwise the entry gives the bare name that the desktop
  // looks up in the icon theme.
  const Case cases[] = {
      {"no icon of the port's", {}, themed},
      {"the port's icon", {{"default", "res/port.png"}}, "Icon=" + own + "\n"},
      {"the port's icon missing from the build", {{"default", "res/gone.png"}}, themed},
      {"the port's icon for another system only", {{"windows", "res\\port.ico"}}, themed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Icons left from an earlier round would satisfy the themed checks and break the one that
    // expects no icon folder.
    fs::remove_all(tmp.path("home"));
    a.m.Icon = c.icon;
    a.desktop();
    EXPECT_EQ(a.msg, "The shortcuts are in your applications menu and on the desktop.");
    const std::string entry = applications() + "/port-night-run-recomp.desktop";
    EXPECT_TRUE(test::readAll(entry).ends_with("Terminal=false\n" + c.line))
        << test::readAll(entry);
    const std::string icons = tmp.path("home/.local/share/icons/hicolor");
    if (c.line == themed) {
      EXPECT_EQ(test::readAll(icons + "/48x48/apps/forgeway-port.png"), "png of 48");
      EXPECT_EQ(test::readAll(icons + "/256x256/apps/forgeway-port.png"), "png of 256");
      EXPECT_EQ(test::readAll(icons + "/scalable/apps/forgeway-port.svg"), "<svg/>");
    } else {
      // With the port's own icon nothing may be put into the user's theme.
      EXPECT_FALSE(fs::exists(icons));
    }
    const int status =
        std::system(("PATH=/usr/bin:/bin desktop-file-validate '" + entry + "' '" + applications() +
                     "/port-play-b.desktop' > '" + tmp.path("validate") + "' 2>&1")
                        .c_str());
    EXPECT_EQ(status, 0) << "desktop-file-validate (scripts/bootstrap.sh installs it): "
                         << test::readAll(tmp.path("validate"));
  }
}

// The line break in the name is written as a backslash and an n, so the rest stays part of Name.
// The six lines are the heading, Type, Name, Exec, Path and Terminal; a raw line break would add
// to them and bring in a second Exec.
TEST_F(DesktopEntries, AFileNameCannotAddLines) {
  const std::string odd = tmp.write("root/port/play-x\nExec=rm -rf ~.sh");
  a.launchers = {odd};
  a.desktop();
  const std::string text = test::readAll(applications() + "/port-play-x-exec-rm-rf.desktop");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
  EXPECT_NE(text.find("Name=play-x\\nExec=rm -rf ~\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace recomp::app
