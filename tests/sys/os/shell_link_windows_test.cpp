// Shortcuts written through the shell and read back through it, with names outside the ANSI
// code page.
#include "support/shell_link_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "sys/os/shell_link_windows.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

namespace fs = std::filesystem;

// "Über 日本": one letter inside code page 1252, two outside.
const std::string foreign =
    "\xC3\x9C"
    "ber \xE6\x97\xA5\xE6\x9C\xAC";

TEST(ShellLink, TargetFolderAndDescriptionComeBackWhole) {
  test::TempDir tmp;
  const std::string folder = tmp.path() + "\\" + foreign;
  const std::string target = folder + "\\play " + foreign + ".cmd";
  fs::create_directories(fs::path{widen(folder)});
  std::ofstream(fs::path{widen(target)}) << "@exit /b 0\r\n";
  const std::string link = tmp.path() + "\\" + foreign + ".lnk";

  ASSERT_TRUE(writeShellLink(link, {target, folder, "Play " + foreign}));
  auto read = test::readShellLink(link);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->target, target);
  EXPECT_EQ(read->folder, folder);
  EXPECT_EQ(read->description, "Play " + foreign);

  // A second write replaces the first.
  const std::string other = tmp.write("other.cmd", "@exit /b 0\r\n");
  ASSERT_TRUE(writeShellLink(link, {other, tmp.path(), "Other"}));
  read = test::readShellLink(link);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->target, other);
  EXPECT_EQ(read->folder, tmp.path());
}

// The installer's own executable gives the shortcut its icon, unless another file is named.
TEST(ShellLink, TheIconIsTheProgramsOwnUnlessOneIsNamed) {
  test::TempDir tmp;
  const std::string target = tmp.write("play.cmd", "@exit /b 0\r\n");
  const std::string link = tmp.path("play.lnk");
  std::wstring self(MAX_PATH, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  ASSERT_TRUE(writeShellLink(link, {target, tmp.path(), "Play"}));
  auto read = test::readShellLink(link);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->icon, narrow(self));
  EXPECT_EQ(read->iconIndex, 0);

  const std::string icon = tmp.write("port.ico", "");
  ASSERT_TRUE(writeShellLink(link, {target, tmp.path(), "Play", icon}));
  read = test::readShellLink(link);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->icon, icon);
}

TEST(ShellLink, AFailureNamesThePathAndTheSystemsReason) {
  test::TempDir tmp;
  const std::string target = tmp.write("play.cmd", "@exit /b 0\r\n");
  const std::string link = tmp.path("no such folder\\play.lnk");
  auto written = writeShellLink(link, {target, tmp.path(), "Play"});
  ASSERT_FALSE(written);
  const std::string& message = written.error().message();
  EXPECT_TRUE(message.starts_with(link + ": ")) << message;
  EXPECT_GT(message.size(), link.size() + 2) << message;
  EXPECT_EQ(message.find("error 0x"), std::string::npos) << message;  // the system's own words
}

}  // namespace
}  // namespace recomp::sys
