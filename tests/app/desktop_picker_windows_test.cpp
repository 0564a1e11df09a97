// The system's folder dialog for real: the test finds the dialog by its title, writes a folder
// into its name box and presses its default button, as a user who types the folder would; or
// presses Cancel. The answer then goes the way of every answer, through `later`.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/app.h"
#include "support/temp_dir.h"
#include "sys/os/utf16.h"

namespace recomp::app {
namespace {

namespace fs = std::filesystem;

// The dialog's top window once it shows; nullptr after a bounded wait, so a dialog that never
// comes fails the test instead of hanging it.
HWND waitForDialog(const std::string& title) {
  const std::wstring wide = sys::widen(title);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (HWND w = FindWindowW(nullptr, wide.c_str()); w && IsWindowVisible(w)) return w;
    std::this_thread::yield();
  }
  return nullptr;
}

// The dialog's box for the folder's name: its first visible edit control.
HWND nameBox(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t kind[16] = {};
        GetClassNameW(child, kind, 16);
        if (std::wstring_view{kind} != L"Edit" || !IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(out) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Types `folder` into the dialog titled `title` and confirms it.
void answer(const std::string& title, const std::string& folder) {
  HWND dialog = waitForDialog(title);
  ASSERT_TRUE(dialog) << "no dialog titled " << title;
  HWND box = nameBox(dialog);
  ASSERT_TRUE(box);
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sys::widen(folder).c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void cancel(const std::string& title) {
  HWND dialog = waitForDialog(title);
  ASSERT_TRUE(dialog) << "no dialog titled " << title;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

class WindowsPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    a.m = *port::decodeManifest(R"({"title": "T", "repo": "owner/port", "play": "play*",
                              "game": {"name": "Night Run", "files": ["RUN.EXE"]}})");
    a.st = port::state{tmp.path("root"), tmp.mkdir("old game"), ""};
    a.found = "Found in your Steam library";
    a.msg = "earlier";
  }

  // What the picker queued, run on this thread; how many closures there were.
  std::size_t settle() {
    a.waitForTasks();
    std::size_t queued = 0;
    {
      std::lock_guard lock{a.mu};
      queued = a.later.size();
    }
    a.runLater();
    return queued;
  }

  test::TempDir tmp;
  App a;
};

constexpr const char* gameTitle = "The folder Night Run is installed in";

TEST_F(WindowsPicker, AGameFolderNamedOutsideTheAnsiCodePageArrivesWhole) {
  // "Spiele\Über 日本": a letter of code page 1252 and two outside it.
  const std::string game = tmp.path() +
                           "\\Spiele\\\xC3\x9C"
                           "ber \xE6\x97\xA5\xE6\x9C\xAC";
  fs::create_directories(fs::path{sys::widen(game)});
  std::ofstream(fs::path{sys::widen(game + "\\RUN.EXE")}) << "";
  a.chooseGame();
  answer(gameTitle, game);
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(a.st.Game, game);
  EXPECT_EQ(a.found, "Chosen by you");
  EXPECT_EQ(a.msg, "");
}

TEST_F(WindowsPicker, ADriveRootKeepsItsBackslash) {
  a.chooseRoot();
  answer("Where to build it", "C:\\");
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(a.st.Root, "C:\\");
}

// The dialog opens at the current game folder: a name typed alone is a folder in it.
TEST_F(WindowsPicker, TheDialogOpensAtTheCurrentGameFolder) {
  const std::string game = a.st.Game + "\\Night Run";
  fs::create_directories(fs::path{sys::widen(game)});
  std::ofstream(fs::path{sys::widen(game + "\\RUN.EXE")}) << "";
  a.chooseGame();
  answer(gameTitle, "Night Run");
  EXPECT_EQ(settle(), 1u);
  EXPECT_EQ(a.st.Game, game);
  EXPECT_EQ(a.found, "Chosen by you");
}

TEST_F(WindowsPicker, ACancelChangesNothing) {
  a.chooseGame();
  cancel(gameTitle);
  EXPECT_EQ(settle(), 0u);
  EXPECT_EQ(a.st.Game, tmp.path("old game"));
  EXPECT_EQ(a.found, "Found in your Steam library");
  EXPECT_EQ(a.msg, "earlier");
}

}  // namespace
}  // namespace recomp::app
