// "Copy the log" on the failure screen, clicked through the frame loop: what reaches the
// clipboard and what the message line says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/paths.h"
#include "port/shared_log.h"
#include "sys/user_folders.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

class CopyTheLog : public test::UiFixture {
 protected:
  std::vector<std::string> copied;
  Status copyResult;

  // The hook stands in for the clipboard: it records each text, then returns copyResult, which
  // left at its default counts as success.
  CopyTheLog() {
    a.copyText = [this](const std::string& text) {
      copied.push_back(text);
      return copyResult;
    };
    a.scr = screenFail;
  }

  // One frame runs before the press and one handles it. The point has to lie on the button, so a
  // move of the button in the layout breaks these tests.
  void clickCopy() {
    ASSERT_TRUE(tick());
    pointAt(460, 538);
    host.pressed = true;
    ASSERT_TRUE(tick());
  }
};

TEST_F(CopyTheLog, PutsTheLogsEndWithoutTheHomeFolderOnTheClipboard) {
  const std::string home = sys::userHomeDir().value_or("");
  ASSERT_FALSE(home.empty());
  const char sep = pathSeparator();
  std::string log;
  // Only the last 200 of the 250 lines are copied, so the first one left is 250 - 200 + 1 = 51.
  for (int i = 1; i <= 250; ++i)
    log += "step " + std::to_string(i) + " in " + home + sep + "recomp\n";
  a.logPath = tmp.write("root/logs/port.log", log);
  clickCopy();
  ASSERT_EQ(copied.size(), 1u);
  const std::string& text = copied.front();
  EXPECT_TRUE(text.starts_with(std::string{"step 51 in ~"} + sep + "recomp\n")) << text;
  EXPECT_TRUE(text.ends_with(std::string{"step 250 in ~"} + sep + "recomp\n")) << text;
  EXPECT_EQ(std::ranges::count(text, '\n'), 200);
  EXPECT_EQ(text.find(home), std::string::npos);
  EXPECT_EQ(a.msg, "The log is on the clipboard, with your user name taken out.");
  EXPECT_EQ(a.scr, screenFail);
}

// A log that cannot be opened fails before the hook is called, so nothing is recorded. When the
// hook itself fails, the text has been recorded already and the message carries the hook's error.
TEST_F(CopyTheLog, SaysWhyNothingWasCopied) {
  a.logPath = tmp.path("root/logs/gone.log");
  clickCopy();
  EXPECT_TRUE(copied.empty());
  EXPECT_TRUE(a.msg.starts_with("Could not copy the log: open ")) << a.msg;

  a.logPath = tmp.write("root/logs/port.log", "output\n");
  copyResult = fail("clipboard: no owner");
  clickCopy();
  EXPECT_EQ(copied, std::vector<std::string>{"output\n"});
  EXPECT_EQ(a.msg, "Could not copy the log: clipboard: no owner");
}

TEST_F(CopyTheLog, NeedsALogAndStaysOutOfTheScreenshots) {
  const auto copyButtons = [this] {
    return std::ranges::count_if(a.kit.nextHits,
                                 [](const ui::hit& h) { return h.label == "Copy the log"; });
  };
  // With logPath empty the same click finds no button, since none is among the hits.
  clickCopy();
  EXPECT_TRUE(copied.empty()) << "disabled without a log";
  EXPECT_EQ(copyButtons(), 0);

  a.logPath = tmp.write("root/logs/port.log", "output\n");
  ASSERT_TRUE(tick());
  EXPECT_EQ(copyButtons(), 1);
  // With shots set, a render drops the button again although the log is still there.
  a.shots = tmp.path("shots");
  (void)render();
  EXPECT_EQ(copyButtons(), 0);
}

}  // namespace
}  // namespace recomp::app
