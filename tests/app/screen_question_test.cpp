// The question before a running build is thrown away, driven through the frame loop's entry
// point: when the window's close or Cancel asks, what each answer does, and that the system's
// own request to end is never questioned.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ui/palette.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

using gfx::Key;
using gfx::KeyPress;
using std::chrono::seconds;

// Only a number to compare with: the fixture replaces a.kill, so no process is ever signalled.
constexpr std::int64_t setupPid = 4321;
constexpr const char* closeSentence = "A build is running. Stop it and close?";
constexpr const char* cancelSentence = "A build is running. Stop it?";

class Asking : public test::UiFixture {
 protected:
  std::vector<std::int64_t> killed;
  // Starts an hour after the clock's epoch, so that a setup start up to ten minutes back is still
  // a positive time.
  std::chrono::steady_clock::time_point now{std::chrono::hours{1}};

  Asking() {
    a.kill = [this](std::int64_t pid) { killed.push_back(pid); };
    a.clock = [this] { return now; };
  }

  // The progress screen of a build whose setup started `ago` before now.
  void building(std::chrono::steady_clock::duration ago = seconds{0}) {
    a.scr = screenWork;
    // The pid and the setup's start are written under a.mu; the screen is set outside it.
    std::lock_guard lock{a.mu};
    a.pid = setupPid;
    a.setupStart = now - ago;
  }

  // Runs one frame. A failed tick is reported as a test failure and then returned as terminate, so
  // callers always get a value.
  gfx::Flow step() {
    auto flow = tick();
    EXPECT_TRUE(flow);
    return flow.value_or(gfx::Flow::terminate);
  }
  gfx::Flow requestClose() {
    // The request lasts for one tick only. Left set, it would count as a second close in the next
    // frame, and that answers the question with no.
    host.close = true;
    const gfx::Flow flow = step();
    host.close = false;
    return flow;
  }
  gfx::Flow press(KeyPress key) {
    host.pressedKeys = {key};
    return step();
  }
  // A click in the middle of the last frame's button with this label (none: nowhere near one).
  gfx::Flow click(const std::string& label) {
    // The pointer starts where no button lies and stays there if the label is not found, so a
    // label missing from the last frame clicks on nothing.
    pointAt(5, 5);
    for (const ui::hit& h : a.kit.nextHits) {
      if (h.label == label) pointAt((h.r.Min.X + h.r.Max.X) / 2.0, (h.r.Min.Y + h.r.Max.Y) / 2.0);
    }
    host.pressed = true;
    return step();
  }
  // Draws by running a tick, so it also moves the app on by one frame.
  std::vector<std::string> drawnTexts() {
    gfx::DrawList d;
    EXPECT_TRUE(tick(&d));
    std::vector<std::string> out;
    for (const auto& t : texts(d))
      out.push_back(t.s);
    return out;
  }
  static bool holds(const std::vector<std::string>& all, const std::string& s) {
    return std::ranges::find(all, s) != all.end();
  }
};

TEST_F(Asking, TheWindowsCloseDuringABuildAsksAndEachAnswerDoesWhatItSays) {
  struct Case {
    const char* answer;
    std::function<gfx::Flow()> give;
    bool closes;
  };
  // Enter without a focus takes "Keep building", the answer that loses nothing. Tab goes to "Stop
  // and close", the first of the two buttons, so Tab and Enter together stop the build.
  const Case cases[] = {
      {"Keep building", [this] { return click("Keep building"); }, false},
      {"Escape", [this] { return press({.key = Key::escape}); }, false},
      {"Enter", [this] { return press({.key = Key::enter}); }, false},
      {"a second close", [this] { return requestClose(); }, false},
      {"a click beside the panel", [this] { return click(""); }, false},
      {"Stop and close", [this] { return click("Stop and close"); }, true},
      {"Tab, Enter",
       [this] {
         (void)press({.key = Key::tab});
         return press({.key = Key::enter});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    killed.clear();
    // A case that closed leaves the app quitting, so this is undone before the next one starts.
    a.quitting = false;
    a.question.reset();
    building();
    ASSERT_EQ(step(), gfx::Flow::proceed);
    ASSERT_EQ(requestClose(), gfx::Flow::proceed);
    EXPECT_EQ(a.question, Question::close);
    EXPECT_TRUE(killed.empty());

    const gfx::Flow answered = c.give();
    // The app may end in the tick that takes the answer or in the one after. A further tick is run
    // only if it has not ended yet.
    const gfx::Flow next = answered == gfx::Flow::terminate ? answered : step();
    if (c.closes) {
      EXPECT_EQ(next, gfx::Flow::terminate);
      EXPECT_EQ(killed, std::vector<std::int64_t>{setupPid});
    } else {
      EXPECT_EQ(next, gfx::Flow::proceed);
      EXPECT_TRUE(killed.empty());
      EXPECT_EQ(a.scr, screenWork);
      // A click beside the panel is no answer: the build goes on and the question stays open. The
      // other answers that keep the build also remove the question.
      EXPECT_EQ(a.question.has_value(), std::string{c.answer} == "a click beside the panel");
    }
  }
}

TEST_F(Asking, TheQuestionCoversTheScreenWhoseButtonsNoLongerAnswer) {
  building();
  pointAt(780, 530);  // over Cancel
  ASSERT_EQ(step(), gfx::Flow::proceed);
  EXPECT_EQ(host.shape, gfx::CursorShape::pointer);
  // Kept to compare one pixel near Cancel with the same pixel once the question lies over the
  // screen.
  const gfx::Canvas before = render();
  ASSERT_EQ(requestClose(), gfx::Flow::proceed);

  const std::vector<std::string> shown = drawnTexts();
  EXPECT_TRUE(holds(shown, closeSentence));
  EXPECT_TRUE(holds(shown, "Stop and close"));
  EXPECT_TRUE(holds(shown, "Keep building"));
  EXPECT_TRUE(holds(shown, "Cancel")) << "the screen stays in view behind it";
  // The screen's own buttons are still drawn but are no longer among the hits, which is why a
  // click at Cancel's place does nothing.
  std::vector<std::string> answering;
  answering.reserve(a.kit.nextHits.size());
  for (const ui::hit& h : a.kit.nextHits)
    answering.push_back(h.label);
  EXPECT_EQ(answering, (std::vector<std::string>{"Stop and close", "Keep building"}));
  EXPECT_EQ(host.shape, gfx::CursorShape::arrow) << "nothing lights up behind the question";
  const gfx::Canvas after = render();
  const Colour under = after.at(790, 540), was = before.at(790, 540);
  EXPECT_LT(under.r + under.g + under.b, was.r + was.g + was.b) << "the screen is shaded";

  pointAt(780, 530);
  host.pressed = true;
  EXPECT_EQ(step(), gfx::Flow::proceed);
  EXPECT_EQ(a.scr, screenWork);
  EXPECT_TRUE(killed.empty());
}

TEST_F(Asking, TheSystemsRequestToEndAndACloseWithNothingToLoseEndAtOnce) {
  struct Case {
    const char* scene;
    screen on;
    bool quit, close, shots, asked;
  };
  const Case cases[] = {
      {"a termination signal during a build", screenWork, true, false, false, false},
      {"a termination signal while asking", screenWork, true, false, false, true},
      {"a close on the failure screen", screenFail, false, true, false, false},
      {"a close on the start screen", screenStart, false, true, false, false},
      {"a close in screenshot mode", screenWork, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    killed.clear();
    // Sets a running setup even for the failure and start screens, so each case can check that
    // ending the app stops it exactly once.
    building();
    a.scr = c.on;
    a.shots = c.shots ? tmp.path("shots") : "";
    a.question.reset();
    if (c.asked) a.question = Question::close;
    host.quit = c.quit;
    host.close = c.close;
    // Update is called directly: the answer must come from this one call.
    const auto flow = a.Update(host);
    // Cleared before the assertion, which leaves the test when it fails, and before the next case,
    // which sets its own requests.
    host.quit = host.close = false;
    ASSERT_TRUE(flow);
    EXPECT_EQ(*flow, gfx::Flow::terminate);
    EXPECT_EQ(killed, std::vector<std::int64_t>{setupPid});
  }
}

TEST_F(Asking, CancelAsksOnlyOnceTheSetupHasRunLongerThanAMinute) {
  struct Case {
    const char* scene;
    std::int64_t pid;
    std::chrono::steady_clock::duration ran;
    bool asks;
  };
  // The limit itself does not ask: 60 s cancels at once and 61 s asks. A pid of 0 means no setup
  // runs yet, so ten minutes of downloading do not count.
  const Case cases[] = {
      {"still downloading", 0, std::chrono::minutes{10}, false},
      {"setup 59 s", setupPid, seconds{59}, false},
      {"setup 60 s", setupPid, seconds{60}, false},
      {"setup 61 s", setupPid, seconds{61}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    killed.clear();
    a.msg.clear();
    building(c.ran);
    {
      // building() has set setupPid, so the case's own pid replaces it. The block ends the lock
      // before the next tick.
      std::lock_guard lock{a.mu};
      a.pid = c.pid;
    }
    ASSERT_EQ(step(), gfx::Flow::proceed);
    ASSERT_EQ(click("Cancel"), gfx::Flow::proceed);
    if (!c.asks) {
      EXPECT_EQ(a.scr, screenStart);
      EXPECT_FALSE(a.question);
      continue;
    }
    EXPECT_EQ(a.scr, screenWork);
    EXPECT_EQ(a.question, Question::cancel);
    const std::vector<std::string> shown = drawnTexts();
    EXPECT_TRUE(holds(shown, cancelSentence));
    EXPECT_TRUE(holds(shown, "Stop the build"));

    EXPECT_EQ(press({.key = Key::escape}), gfx::Flow::proceed);
    EXPECT_FALSE(a.question);
    EXPECT_TRUE(killed.empty());
    // Draws a frame without the question, so that the next Escape meets the progress screen and
    // asks anew.
    EXPECT_EQ(step(), gfx::Flow::proceed);
    EXPECT_EQ(press({.key = Key::escape}), gfx::Flow::proceed) << "Escape is Cancel again";
    ASSERT_EQ(a.question, Question::cancel);
    // The question has to be drawn once before click can find its button among the last frame's
    // hits.
    EXPECT_EQ(step(), gfx::Flow::proceed);
    EXPECT_EQ(click("Stop the build"), gfx::Flow::proceed);
    EXPECT_EQ(a.scr, screenStart);
    EXPECT_FALSE(a.question);
    // One entry proves that the first Escape stopped nothing and that the answer stopped the setup
    // once.
    EXPECT_EQ(killed, std::vector<std::int64_t>{c.pid});
    EXPECT_EQ(a.msg, "Stopped. Build again to carry on: finished steps are kept.");
  }
}

TEST_F(Asking, TheQuestionGoesWithTheBuildItWasAbout) {
  building();
  ASSERT_EQ(step(), gfx::Flow::proceed);
  ASSERT_EQ(requestClose(), gfx::Flow::proceed);
  {
    std::lock_guard lock{a.mu};
    // Work queued in a.later under the lock is run by the next tick. Here it moves the app off the
    // progress screen while the question is open.
    a.later.emplace_back([this] { a.scr = screenFail; });  // the build's end
  }
  EXPECT_EQ(step(), gfx::Flow::proceed);
  EXPECT_FALSE(a.question);
  EXPECT_FALSE(holds(drawnTexts(), closeSentence));
  // The pid is still set, so it is the screen that decides whether a close asks.
  EXPECT_EQ(requestClose(), gfx::Flow::terminate) << "nothing runs any more to ask about";
}

}  // namespace
}  // namespace recomp::app
