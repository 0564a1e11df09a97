// Shortcuts on Windows for real: on this user's desktop and in the Start menu, read back
// through the shell. The tests' Wine prefix has real folders for both (scripts/wine-prefix.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/shell_link_windows.h"
#include "support/temp_dir.h"
#include "sys/desktop_folders.h"
#include "sys/os/utf16.h"

namespace recomp::app {
namespace {

namespace fs = std::filesystem;

fs::path native(const std::string& utf8) {
  return fs::path{sys::widen(utf8)};
}

class WindowsShortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktopDir && programsDir) << "the shell names no desktop or programs folder";
    a.m = *port::decodeManifest(R"({"title": "Night Run )" + unique +
                                R"(", "repo": "owner/port", "play": "play*",
                                "game": {"name": "Night Run", "files": ["RUN.EXE"]}})");
    a.msg = "earlier";
    // One name with letters outside the ANSI code page ("日本"), which Wine stores as "?" in
    // the link's path.
    for (const std::string& name :
         {"Night Run (recomp) " + unique, "\xE6\x97\xA5\xE6\x9C\xAC " + unique}) {
      const std::string script = folder + "\\" + name + ".cmd";
      std::ofstream(native(script)) << "@exit /b 0\r\n";
      a.launchers.push_back(script);
      names.push_back(name);
    }
  }

  void TearDown() override {
    std::error_code ec;
    for (const std::string& name : names)
      fs::remove(native(*desktopDir + "\\" + name + ".lnk"), ec);
    fs::remove_all(native(startMenuFolder()), ec);
  }

  std::string startMenuFolder() const { return *programsDir + "\\Night Run " + unique; }

  test::TempDir tmp;
  const std::string unique = fs::path{tmp.path()}.filename().string();
  const std::string folder = tmp.mkdir("root\\port");
  const std::optional<std::string> desktopDir = sys::desktopFolder();
  const std::optional<std::string> programsDir = sys::menuFolder();
  std::vector<std::string> names;
  App a;
};

TEST_F(WindowsShortcuts, EachScriptGetsOneOnTheDesktopAndOneInTheStartMenu) {
  for (int run = 0; run < 2; ++run) {  // the second run replaces the shortcuts
    SCOPED_TRACE(run);
    a.desktop();
    EXPECT_EQ(a.msg, "The shortcuts are on your desktop.");
    for (const std::string& place : {*desktopDir, startMenuFolder()}) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string link = place + "\\" + names[i] + ".lnk";
        SCOPED_TRACE(link);
        const auto read = test::readShellLink(link);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->target, a.launchers[i]);
        EXPECT_EQ(read->folder, folder);
      }
    }
  }
  EXPECT_EQ(test::readShellLink(*desktopDir + "\\" + names[0] + ".lnk")->description,
            "Play Night Run (recomp) " + unique);  // only a trailing "(recomp)" goes
}

TEST_F(WindowsShortcuts, AFailureNamesTheShortcutAndTheSystemsReason) {
  std::ofstream(native(startMenuFolder())) << "a file where the folder would go";
  a.desktop();
  const std::string expected =
      "Could not make the shortcuts: " + startMenuFolder() + "\\" + names[0] + ".lnk: ";
  EXPECT_TRUE(a.msg.starts_with(expected)) << a.msg;
  EXPECT_GT(a.msg.size(), expected.size()) << a.msg;
  EXPECT_EQ(a.msg.find("error 0x"), std::string::npos) << a.msg;  // the system's own words
}

}  // namespace
}  // namespace recomp::app
