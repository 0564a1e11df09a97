// Play on Windows: each launch script starts exactly itself, in its folder, whatever its name
// holds; a shortcut opens its target.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/temp_dir.h"
#include "support/wait_for_file.h"
#include "sys/os/utf16.h"

namespace recomp::app {
namespace {

namespace fs = std::filesystem;

fs::path native(const std::string& utf8) {
  return fs::path{sys::widen(utf8)};
}

class WindowsPlay : public ::testing::Test {
 protected:
  void SetUp() override { a.msg = "earlier"; }

  // A batch file in the build folder that writes the folder it runs in to "<marker>.here" and
  // then makes "<marker>.done".
  std::string script(const std::string& name, const std::string& marker) const {
    const std::string path = folder + "\\" + name;
    std::ofstream(native(path), std::ios::binary)
        << "@echo off\r\ncd > " << marker << ".here\r\necho.> " << marker << ".done\r\n";
    return path;
  }

  // The markers of the scripts that have finished.
  std::set<std::string> done() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(native(folder))) {
      if (entry.path().extension() == L".done") names.insert(entry.path().stem().string());
    }
    return names;
  }

  test::TempDir tmp;
  std::string folder = tmp.mkdir("root\\port");
  test::EnvOverride path{"PATH", tmp.mkdir("bin") + ";C:\\windows\\system32;C:\\windows"};
  App a;
};

TEST_F(WindowsPlay, TheScriptStartsInItsFolderWithItsNameQuoted) {
  // Unquoted, "& b" would be a second command for cmd.
  const std::string script = tmp.write(
      "root\\port\\play (a) & b.cmd", "@echo off\r\ncd > marker.txt\r\necho done> marker.done\r\n");
  a.play(script);
  ASSERT_TRUE(test::waitForFile(tmp.path("root\\port\\marker.done")));
  EXPECT_EQ(test::readAll(tmp.path("root\\port\\marker.txt")), tmp.path("root\\port") + "\r\n");
  EXPECT_EQ(a.msg, "earlier");
}

TEST_F(WindowsPlay, EachNameStartsExactlyItsOwnScript) {
  // The scripts a name would run instead if cmd read it as syntax.
  for (const char* decoy : {"a.cmd", "b.cmd", "x.cmd", "caret.cmd", "100.bat"})
    script(decoy, std::string{"decoy-"} + fs::path{decoy}.stem().string());
  const std::vector<std::string> names = {
      "%PATH%.cmd",
      "a & b.cmd",
      "x (recomp).cmd",
      "^caret.cmd",
      "\xC3\x9C"
      "ber \xE6\x97\xA5\xE6\x9C\xAC.cmd",  // Über 日本
      "100% sure.bat",
      "y!PATH!.cmd",
      "%~dp0;=,@.cmd",
  };
  std::set<std::string> started;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::string marker = "m" + std::to_string(i);
    a.play(script(names[i], marker));
    EXPECT_EQ(a.msg, "earlier");
    ASSERT_TRUE(test::waitForFile(native(folder) / (marker + ".done")));
    started.insert(marker);
    EXPECT_EQ(done(), started);
    EXPECT_EQ(test::readAll(folder + "\\" + marker + ".here"), folder + "\r\n");
  }
}

TEST_F(WindowsPlay, AShortcutOpensItsTarget) {
  const std::string target = script("target.cmd", "target");
  const std::string link = folder + "\\Night Run %PATH% & (recomp).lnk";
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    IShellLinkW* shell = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, reinterpret_cast<void**>(&shell))));
    IPersistFile* file = nullptr;
    // Where its target runs is the shortcut's to say (Wine 8 ignores the folder the shell is
    // given for one that says nothing).
    shell->SetPath(sys::widen(target).c_str());
    shell->SetWorkingDirectory(sys::widen(folder).c_str());
    ASSERT_TRUE(
        SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    EXPECT_TRUE(SUCCEEDED(file->Save(sys::widen(link).c_str(), TRUE)));
    file->Release();
    shell->Release();
  }
  CoUninitialize();
  a.play(link);
  EXPECT_EQ(a.msg, "earlier");
  ASSERT_TRUE(test::waitForFile(native(folder) / "target.done"));
  EXPECT_EQ(test::readAll(folder + "\\target.here"), folder + "\r\n");
}

TEST_F(WindowsPlay, WhatCannotStartIsSaid) {
  a.play(folder + "\\gone.lnk");
  EXPECT_TRUE(a.msg.starts_with("Could not start it: ")) << a.msg;
  EXPECT_NE(a.msg.find("gone.lnk"), std::string::npos) << a.msg;

  a.msg = "earlier";
  const test::EnvOverride noCmd{"PATH", tmp.path("bin")};
  a.play(script("play.cmd", "play"));
  EXPECT_TRUE(a.msg.starts_with("Could not start it: ")) << a.msg;
  EXPECT_TRUE(done().empty());
}

}  // namespace
}  // namespace recomp::app
