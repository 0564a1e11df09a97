// The ready and build-stopped screens drawn headless: labels, the buttons' places and states,
// the reason and the output panel at their coordinates.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "port/build_info.h"
#include "port/manifest.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

// Draws the ready and build-stopped screens from state set by hand on the app object `a`: the
// screen, the launch scripts, the failure reason, the build output, the log. One frame is then
// read in two ways: texts(draw()) gives the text commands in drawing order, so tests index into
// it, and render() gives pixels. Drawing also leaves the enabled buttons' regions in
// a.kit.nextHits, which has to be read after a draw. Presses go through pointAt, host.pressed and
// tick(), and show in a.scr. State stays between draws, so the loops reset what they vary.
class ResultScreens : public test::UiFixture {
 protected:
  gfx::DrawList draw() {
    gfx::DrawList d(ui::windowWidth, ui::windowHeight);
    a.Draw(host, d);
    return d;
  }
  // Empty and repeated texts stay in the list, since the tests rely on positions counted from its
  // end.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& t : texts(draw()))
      out.push_back(t.s);
    return out;
  }
};

// The scripts are names in the list, no files are made. The label is the file name without folder
// and ".sh", and the button for script i is text 5 + i.
TEST_F(ResultScreens, DoneHasOnePlayButtonPerScriptWithoutLimit) {
  a.scr = screenDone;
  for (int i = 0; i < 6; ++i)
    a.launchers.push_back(a.repoDir() + "/play-" + std::to_string(i) + ".sh");
  const auto drawn = texts(draw());
  EXPECT_EQ(drawn[3].s, "Ready to play");
  EXPECT_EQ(drawn[4].s, "Built in " + a.repoDir());
  EXPECT_EQ(drawn[5].s, "Play play-0");
  EXPECT_EQ(drawn[10].s, "Play play-5");
  EXPECT_EQ(drawn.back().s, "In the game: F11 is fullscreen, F12 changes the scaling.");
  const auto& hits = a.kit.nextHits;
  ASSERT_EQ(hits.size(), 6u + 3);
  for (int i = 0; i < 6; ++i) {
    // Tops run 196, 268, 340 and so on to 556 for the sixth.
    EXPECT_EQ(hits[i].r.Min.Y, 196 + 72 * i);
    EXPECT_EQ(hits[i].r.Max.X, 456);
  }
  // The three other buttons follow the Play buttons in the hit list and stand in a column of their
  // own from x 614.
  EXPECT_EQ(hits[6].r.Min.X, 614);
  EXPECT_EQ(hits[8].r.Min.Y, 304);
  const gfx::Canvas c = render();
  EXPECT_EQ(c.at(40, 225), a.accent);  // primary buttons
  EXPECT_EQ(c.at(40, 570), a.accent);  // the sixth, below the message line's place
}

// Ports differ in their keys: the manifest's line for this system, else its default, else the
// line of the port the installer was first made for.
TEST_F(ResultScreens, TheKeysLineIsTheManifestsForThisSystem) {
  a.scr = screenDone;
  a.launchers.push_back(a.repoDir() + "/play-port.sh");
  const std::string own{port::osName()};
  // The system the test is not running on, so its entry has to be passed over.
  const std::string other = port::windows ? "linux" : "windows";
  struct Case {
    std::map<std::string, std::string> keys;
    std::string line;
  };
  const Case cases[] = {
      {{}, "In the game: F11 is fullscreen, F12 changes the scaling."},
      {{{other, "Other keys."}}, "In the game: F11 is fullscreen, F12 changes the scaling."},
      {{{"default", "Alt+Enter is fullscreen."}, {other, "Other keys."}},
       "Alt+Enter is fullscreen."},
      {{{own, "F11 is gamma."}, {"default", "Alt+Enter is fullscreen."}}, "F11 is gamma."},
  };
  for (const Case& c : cases) {
    a.m.Keys = c.keys;
    const auto drawn = texts(draw());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().s, c.line);
    EXPECT_EQ(drawn.back().y, ui::footLineTop);
  }
}

// The label depends on an exact comparison of st.Built with port::commit: a single trailing space
// already counts as another commit, while an empty value still says "Rebuild".
TEST_F(ResultScreens, TheThirdButtonOffersAnUpdateOnlyForAnotherBuiltCommit) {
  a.scr = screenDone;
  struct Case {
    std::string built, label;
  };
  for (const Case& c : {Case{"", "Rebuild"}, Case{std::string{port::commit}, "Rebuild"},
                        Case{"0000000000000000000000000000000000000000", "Update to this version"},
                        Case{std::string{port::commit} + " ", "Update to this version"}}) {
    a.st.Built = c.built;
    const auto all = labels();
    // The keys line is the last text, so the third button's label is the one before it.
    EXPECT_EQ(all[all.size() - 2], c.label) << c.built;
  }
  // Inside the third button, which starts at x 614, y 304. Pressing it leads back to the start
  // screen.
  pointAt(700, 320);
  host.pressed = true;
  ASSERT_TRUE(tick());
  EXPECT_EQ(a.scr, screenStart);
}

// Reason lines stand 24 apart from y 160, and the expected tops fit max(220, 168 + 24 * lines):
// two lines give 216 and stay at 220, three give 240, ten give 408.
TEST_F(ResultScreens, FailurePanelTopFollowsTheReason) {
  a.scr = screenFail;
  const std::string word = "because ";
  struct Case {
    std::size_t reasonLines;
    int top;
  };
  for (const Case c : {Case{1, 220}, Case{2, 220}, Case{3, 240}, Case{10, 408}}) {
    SCOPED_TRACE(c.reasonLines);
    a.reason.clear();
    // Line breaks go between the words and not after the last, so n words make exactly n lines.
    for (std::size_t i = 0; i < c.reasonLines; ++i)
      a.reason += (i ? "\n" : "") + word;
    a.transcript.lines.clear();
    for (int i = 0; i < 12; ++i)
      a.transcript.lines.push_back("out " + std::to_string(i));
    const auto drawn = texts(draw());
    EXPECT_EQ(drawn[3].s, "The build stopped");
    EXPECT_EQ(drawn[3].c, ui::bad);
    EXPECT_EQ(drawn[4 + c.reasonLines - 1].y, 160 + 24.0 * static_cast<double>(c.reasonLines - 1));
    // The tail: every line while its place is above 490.
    std::vector<gfx::TextCommand> out;
    for (const auto& t : drawn) {
      if (t.s.starts_with("out ")) out.push_back(t);
    }
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().s, "out 0");
    EXPECT_EQ(out.front().y, c.top + 12);
    // Output lines are 16.5 apart. From top 408 they stand at 420, 436.5, 453, 469.5 and 486; the
    // sixth would be at 502.5, past 490, so five remain. Higher panels hold all twelve.
    EXPECT_EQ(out.size(), c.top == 408 ? 5u : 12u);
    if (c.top == 220) {
      EXPECT_EQ(out.back().y, 413.5);
    }

    const gfx::Canvas canvas = render();
    // The panel's top moves with the reason while its bottom stays put between rows 505 and 507.
    EXPECT_EQ(canvas.at(600, c.top - 1), ui::bg);
    EXPECT_EQ(canvas.at(600, c.top), ui::consoleBack);
    EXPECT_EQ(canvas.at(600, 505), ui::consoleBack);
    EXPECT_EQ(canvas.at(600, 507), ui::bg);
  }
}

// Twenty lines would push the panel's top to 168 + 24 * 20 = 648, below its fixed bottom, so
// neither the output nor the background may appear.
TEST_F(ResultScreens, AReasonLongerThanTheWindowLeavesNoPanel) {
  a.scr = screenFail;
  for (int i = 0; i < 20; ++i)
    a.reason += "line\n";
  a.transcript.lines = {"out"};
  const auto all = labels();
  EXPECT_EQ(std::ranges::count(all, "out"), 0);
  EXPECT_EQ(render().at(600, 507), ui::bg);
}

// The empty reason is drawn as an empty text, which keeps the output at index 5 and at 232, the
// panel's usual top of 220 plus 12.
TEST_F(ResultScreens, AnEmptyReasonStillTakesItsLine) {
  a.scr = screenFail;
  a.transcript.lines = {"out"};
  const auto drawn = texts(draw());
  EXPECT_EQ(drawn[4].s, "");
  EXPECT_EQ(drawn[5].s, "out");
  EXPECT_EQ(drawn[5].y, 232);
}

TEST_F(ResultScreens, TheLogButtonNeedsALogAndTryAgainAlwaysBuilds) {
  a.scr = screenFail;
  (void)draw();
  ASSERT_EQ(a.kit.nextHits.size(), 2u);  // back and try again: the log buttons are disabled
  EXPECT_EQ(a.kit.nextHits[1].r.Min.X, 664);
  a.logPath = tmp.write("the.log");
  (void)draw();
  ASSERT_EQ(a.kit.nextHits.size(), 4u);
  // With a log, its two buttons come between "back" and "Try again", which moves from index 1 to
  // 3.
  EXPECT_EQ(a.kit.nextHits[1].r.Min.X, 208);
  EXPECT_EQ(a.kit.nextHits[2].label, "Copy the log");
  EXPECT_EQ(a.kit.nextHits[2].r.Min.X, 380);

  // Without a game folder, "Try again" does nothing at all.
  pointAt(700, 530);
  host.pressed = true;
  ASSERT_TRUE(tick());
  EXPECT_EQ(a.scr, screenFail);
  pointAt(100, 530);
  host.pressed = true;
  ASSERT_TRUE(tick());
  EXPECT_EQ(a.scr, screenStart);
}

// A log that stops short is said above the foot of both screens; the failure panel makes room.
TEST_F(ResultScreens, ALogThatStopsShortIsSaidOnBothScreens) {
  const std::string trouble =
      "The build's log could not be written to its end: write /r/logs/port.log: No space left";
  a.launchers = {a.repoDir() + "/play-x.sh"};
  for (const screen s : {screenDone, screenFail}) {
    SCOPED_TRACE(s);
    a.scr = s;
    a.logTrouble.clear();
    // Drawn without the trouble first, so that the line found later can come from logTrouble
    // alone.
    const auto without = texts(draw());
    EXPECT_TRUE(std::ranges::none_of(without, [&](const auto& t) { return t.s == trouble; }));
    a.logTrouble = trouble;
    const auto with = texts(draw());
    const auto line = std::ranges::find_if(with, [&](const auto& t) { return t.s == trouble; });
    ASSERT_NE(line, with.end());
    EXPECT_EQ(line->y, ui::footLineTop - 26);
    EXPECT_EQ(line->c, ui::warn);
  }
  // The loop ends on the failure screen with the trouble still set. Twenty output lines are more
  // than fit, and the panel now ends by row 473 where it otherwise reaches past 505.
  a.transcript.lines.assign(20, "out");
  const gfx::Canvas canvas = render();
  EXPECT_EQ(canvas.at(600, 471), ui::consoleBack);
  EXPECT_EQ(canvas.at(600, 473), ui::bg);
}

}  // namespace
}  // namespace recomp::app
