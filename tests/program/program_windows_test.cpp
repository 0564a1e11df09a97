// The Windows installer run as a user would, with letters outside the ANSI code page in its
// command line: in the folder it is told to write to, and in its own path.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "port/diag_log.h"
#include "support/temp_dir.h"
#include "sys/process.h"
#include "sys/utf16.h"

namespace recomp::app {
namespace {

namespace fs = std::filesystem;

// "日本 é": letters outside code page 1252 and one inside it.
const std::string foreignName = "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9";

fs::path native(const std::string& utf8) {
  return fs::path{sys::widen(utf8)};
}

// Runs `exe` with `args` and returns its exit status (-1 when it did not start).
std::int64_t run(const std::string& exe, const std::vector<std::string>& args) {
  auto done = sys::runProcess(exe, args);
  EXPECT_TRUE(done) << (done ? "" : done.error().message());
  return done ? done->code : -1;
}

bool isPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  return in && head == "\x89PNG\r\n\x1A\n";
}

// Invalid bytes would come back as U+FFFD.
bool validUtf8(const std::string& text) {
  return sys::narrow(sys::widen(text)) == text;
}

TEST(Program, ScreenshotsGoToAFolderNamedInAnyLetters) {
  test::TempDir tmp;
  const std::string shots = tmp.path() + "\\" + foreignName + "\\shots";
  ASSERT_EQ(run(INSTALLER_EXE, {"-shots", shots}), 0);
  for (int n = 0; n < 6; ++n) {
    const fs::path image = native(shots) / ("screen-" + std::to_string(n) + ".png");
    EXPECT_TRUE(isPng(image)) << n;
  }
}

TEST(Program, TheStartEntryNamesTheProgramInAnyLetters) {
  test::TempDir tmp;
  const std::string exe = tmp.path() + "\\" + foreignName + "\\recomp-installer.exe";
  fs::create_directories(native(exe).parent_path());
  fs::copy_file(fs::path{INSTALLER_EXE}, native(exe));
  // Other tests may add to the user's log meanwhile: only the entry that names this copy counts.
  const std::string log = port::logPath();
  const std::size_t before = test::readAll(log).size();
  // Wine 8 now and then refuses to start an executable written a moment before ("Internal
  // error"); a second start works. A start that fails twice still fails the test.
  const std::vector<std::string> args{"-shots", tmp.path("shots")};
  auto done = sys::runProcess(exe, args);
  if (!done) done = sys::runProcess(exe, args);
  ASSERT_TRUE(done) << done.error().message();
  ASSERT_EQ(done->code, 0);
  const std::string added = test::readAll(log).substr(before);
  EXPECT_TRUE(validUtf8(added)) << added;
  const std::string entry = " start " + exe + " " + VERSION + " (" + COMMIT + ")\n";
  EXPECT_NE(added.find(entry), std::string::npos) << added;
}

}  // namespace
}  // namespace recomp::app
