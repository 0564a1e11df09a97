// The build outside the window: the bar that follows the progress screen's, and the notice
// when a build ends while the user looks elsewhere.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace recomp::app {
namespace {

// The app's two ways of reaching the desktop are replaced by recorders, so a test drives Update()
// by hand and then reads what was sent, in order.
class BuildSignals : public test::UiFixture {
 protected:
  std::vector<sys::BarShown> bars;
  std::vector<std::string> notices;

  BuildSignals() {
    a.showOutsideBar = [this](std::uintptr_t, const sys::BarShown& b) { bars.push_back(b); };
    a.notify = [this](std::string_view summary) { notices.emplace_back(summary); };
  }

  void endBuildWith(screen to) {
    // The queue is guarded by mu, so the lock is needed to add to it; the screen changes when a
    // later Update() runs the entry.
    std::lock_guard lock{a.mu};
    a.later.emplace_back([this, to] { a.scr = to; });  // the build's result
  }
  void setBar(double fraction) {
    std::lock_guard lock{a.mu};
    a.barShown = fraction;
  }
};

using sys::BarState;

TEST_F(BuildSignals, TheBarOutsideFollowsTheBuildAndShowsItsFailure) {
  a.scr = screenWork;
  setBar(0.4567);
  ASSERT_TRUE(a.Update(host));
  ASSERT_TRUE(a.Update(host));  // nothing new: nothing sent again
  // The bar goes out in steps of a thousandth, cut off and not rounded: 0.4567 and 0.4569 both
  // give 0.456, so the second sends nothing.
  setBar(0.4569);               // the same step
  ASSERT_TRUE(a.Update(host));
  setBar(0.5);
  ASSERT_TRUE(a.Update(host));
  endBuildWith(screenFail);
  ASSERT_TRUE(a.Update(host));
  ASSERT_TRUE(a.Update(host));
  a.scr = screenStart;  // the user goes back
  ASSERT_TRUE(a.Update(host));
  // Seven ticks give four entries, as an unchanged state and fraction are not sent again; the
  // failed bar keeps the 0.5 reached.
  const std::vector<sys::BarShown> want{{BarState::running, 0.456},
                                        {BarState::running, 0.5},
                                        {BarState::failed, 0.5},
                                        {BarState::none, 0}};
  ASSERT_EQ(bars.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(bars[i].state, want[i].state) << i;
    EXPECT_NEAR(bars[i].fraction, want[i].fraction, 1e-9) << i;
  }
}

TEST_F(BuildSignals, ABuildThatEndsUnseenIsToldOnTheDesktop) {
  struct Case {
    const char* what;
    screen to;
    bool focused, shots;
    std::vector<std::string> want;
    BarState last;
  };
  // A notice needs a finished or failed build and a window without focus. The failed bar stays
  // whether or not the user watched, and a screenshot scene sends neither bar nor notice.
  const Case cases[] = {
      {"ready, elsewhere",
       screenDone,
       false,
       false,
       {"Your recomp is ready to play"},
       BarState::none},
      {"stopped, elsewhere", screenFail, false, false, {"The build stopped"}, BarState::failed},
      {"ready, watched", screenDone, true, false, {}, BarState::none},
      {"stopped, watched", screenFail, true, false, {}, BarState::failed},
      {"cancelled", screenStart, false, false, {}, BarState::none},
      {"a screenshot scene", screenFail, false, true, {}, BarState::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    bars.clear();
    // outsideBar remembers what was last shown; left over from the case before, it could hide a
    // bar that this case should send.
    a.outsideBar = {};
    a.scr = screenWork;
    a.shots = c.shots ? tmp.path("shots") : "";
    host.hasFocus = c.focused;
    endBuildWith(c.to);  // ends in the first tick: the bar may not have shown it running
    ASSERT_TRUE(a.Update(host));
    ASSERT_TRUE(a.Update(host));
    EXPECT_EQ(notices, c.want);
    EXPECT_EQ(a.outsideBar.state, c.last);
    if (c.shots) {
      EXPECT_TRUE(bars.empty());
    }
  }
}

}  // namespace
}  // namespace recomp::app
