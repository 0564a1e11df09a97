// The keyboard, driven through the frame loop's entry point (Update, with the keys of the
// tick in the host) on each screen: which button a sequence of keys presses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "port/build_info.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

using gfx::Key;
using gfx::KeyPress;

// A key with repeat set stands for one kept down. The tables below show that a held Enter presses
// nothing, while a held Down still moves the focus.
constexpr KeyPress tab{.key = Key::tab}, backTab{.key = Key::tab, .shift = true},
    enter{.key = Key::enter}, space{.key = Key::space}, escape{.key = Key::escape},
    heldEnter{.key = Key::enter, .repeat = true};

class Keys : public test::UiFixture {
 protected:
  // Names are kept in the order of the presses. The count starts at 0, so the first of two equal
  // labels has no suffix and the second reads "Play play-a#1".
  std::vector<std::string> pressed;  // "label" or "label#n" for the n-th namesake

  // The buttons record their presses instead of acting, so the screen stays as it is.
  void recordPresses() {
    // These are the buttons the last tick left behind, so a tick must come first, and the swap is
    // made again before each tick whose presses are to be recorded.
    for (ui::hit& h : a.kit.nextHits) {
      // The name is built here and held by the callback, so recording a press later does not read
      // the hit again.
      h.fn = [this, name = h.nth == 0 ? h.label : h.label + "#" + std::to_string(h.nth)] {
        pressed.push_back(name);
      };
    }
  }

  // One key per tick, as a user types them.
  std::vector<std::string> type(const std::vector<KeyPress>& keys) {
    pressed.clear();
    // This tick draws the screen the test has just set up. Without it the first key would meet the
    // buttons of an earlier screen.
    EXPECT_TRUE(tick());
    for (const KeyPress& key : keys) {
      recordPresses();
      host.pressedKeys = {key};
      EXPECT_TRUE(tick());
    }
    return pressed;
  }

  // Sets the release tag under the app's mutex. With a tag such as v9.9.9 the start screen gains a
  // download button, which comes first in the Tab order.
  void release(const std::string& tag) {
    std::lock_guard lock{a.mu};
    a.newTag = tag;
  }
};

std::string named(const std::vector<KeyPress>& keys) {
  std::string out;
  for (const KeyPress& k : keys) {
    // The key's enum value is the index, so this list must keep the order of gfx::Key. For
    // example, {backTab, heldEnter} reads "shift+tab held enter ".
    static constexpr const char* names[] = {"tab", "enter", "space", "escape",
                                            "up",  "down",  "left",  "right"};
    out += std::string{k.shift ? "shift+" : ""} + (k.repeat ? "held " : "") +
           names[static_cast<int>(k.key)] + " ";
  }
  return out;
}

TEST_F(Keys, EachScreenAnswersItsKeys) {
  struct Case {
    const char* scene;
    // Runs after the loop's reset, so it sets only what differs from an empty start screen.
    std::function<void()> setUp;
    std::vector<KeyPress> keys;
    std::vector<std::string> want;
  };
  const auto start = [this] { a.st.Game = makeGame(); };
  const auto noGame = [] {};
  const auto startWithRelease = [this] {
    a.st.Game = makeGame();
    release("v9.9.9");
  };
  const auto work = [this] { a.scr = screenWork; };
  const auto done = [this] {
    a.scr = screenDone;
    // Two launchers differ only in their extension and so give two buttons with one label, which
    // only their count tells apart.
    a.launchers = {a.repoDir() + "/play-a.command", a.repoDir() + "/play-a.sh",
                   a.repoDir() + "/play-b.sh"};
  };
  const auto fail = [this] { a.scr = screenFail; };
  const auto failWithLog = [this] {
    a.scr = screenFail;
    // A log path is enough to enable "Open the log"; with none, Tab passes over that button.
    a.logPath = "build.log";
  };
  const std::string build = "Build my recomp", choose = "Choose folder\u2026",
                    change = "Change\u2026";
  // Tab from no focus goes to the first button and Shift+Tab to the last. On the start screen the
  // order is choose, change, build, so four Tabs run choose, change, build, choose. Without a
  // focus, Enter presses the screen's primary button if it has an enabled one, Space presses
  // nothing, and Escape acts only where there is a Cancel or Back.
  const Case cases[] = {
      {"start", start, {enter}, {build}},
      {"start", start, {tab, enter}, {choose}},
      {"start", start, {tab, tab, space}, {change}},
      {"start", start, {tab, tab, tab, enter}, {build}},
      {"start", start, {tab, tab, tab, tab, enter}, {choose}},  // round again
      {"start", start, {backTab, enter}, {build}},
      {"start", start, {tab, tab, backTab, enter}, {choose}},
      {"start", start, {space, escape, heldEnter}, {}},
      {"start", start, {enter, enter}, {build, build}},
      {"start, no game", noGame, {enter}, {}},  // the build button is disabled
      {"start, no game", noGame, {backTab, space}, {change}},
      {"start, release", startWithRelease, {tab, enter}, {"v9.9.9 is out: download"}},
      {"start, release", startWithRelease, {enter}, {build}},
      {"progress", work, {escape}, {"Cancel"}},
      {"progress", work, {enter, space}, {}},
      {"progress", work, {tab, space}, {"Show details"}},
      {"progress", work, {backTab, enter}, {"Cancel"}},
      {"ready", done, {enter}, {"Play play-a"}},
      {"ready", done, {tab, tab, enter}, {"Play play-a#1"}},  // the second of the same name
      {"ready", done, {tab, tab, tab, space}, {"Play play-b"}},
      {"ready", done, {backTab, enter}, {"Rebuild"}},
      {"ready", done, {escape}, {}},
      {"failure", fail, {enter}, {"Try again"}},
      {"failure", fail, {escape}, {"Back"}},
      {"failure", fail, {tab, tab, enter}, {"Try again"}},  // past the disabled log button
      {"failure", failWithLog, {tab, tab, enter}, {"Open the log"}},
      {"failure", failWithLog, {tab, escape}, {"Back"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string{c.scene} + ": " + named(c.keys));
    // All cases share one app, so whatever any setUp changes is put back here, as are the focus
    // and ring the keys of the case before left.
    a.scr = screenStart;
    a.st.Game.clear();
    a.launchers.clear();
    a.logPath.clear();
    release("");
    a.kit.focus.reset();
    a.kit.ring = false;
    c.setUp();
    EXPECT_EQ(type(c.keys), c.want);
  }
}

TEST_F(Keys, TheArrowsAndAControllerMoveAndPressLikeTabAndEnter) {
  using B = gfx::PadButton;
  using Input = std::variant<KeyPress, gfx::PadPress>;
  constexpr KeyPress up{.key = Key::up}, down{.key = Key::down}, left{.key = Key::left},
      right{.key = Key::right}, heldDown{.key = Key::down, .repeat = true};
  constexpr gfx::PadPress padUp{B::up}, padDown{B::down}, padLeft{B::left}, padRight{B::right},
      padA{B::a}, padB{B::b};
  struct Case {
    const char* scene;
    screen on;
    // One input per tick, of either kind, so a case can mix keyboard and controller.
    std::vector<Input> inputs;
    std::vector<std::string> want;
  };
  const std::string build = "Build my recomp", choose = "Choose folder\u2026",
                    change = "Change\u2026";
  // Down and Right step forward like Tab, Up and Left step back, A presses like Enter and B
  // answers like Escape. Left twice from no focus goes to build, then change.
  const Case cases[] = {
      {"start", screenStart, {down, enter}, {choose}},
      {"start", screenStart, {right, right, space}, {change}},
      {"start", screenStart, {up, enter}, {build}},  // back from no focus: the last button
      {"start", screenStart, {left, left, enter}, {change}},
      {"start", screenStart, {down, down, up, enter}, {choose}},
      {"start", screenStart, {down, heldDown, heldDown, enter}, {build}},  // held, it goes on
      {"start", screenStart, {padA}, {build}},  // no focus: the primary button
      {"start", screenStart, {padDown, padA}, {choose}},
      {"start", screenStart, {padRight, padRight, padA}, {change}},
      {"start", screenStart, {padUp, padLeft, padA}, {change}},
      {"start", screenStart, {padB}, {}},
      {"start", screenStart, {tab, down, padDown, padA}, {build}},  // all move one focus
      {"progress", screenWork, {padB}, {"Cancel"}},
      {"progress", screenWork, {padDown, padA}, {"Show details"}},
      {"failure", screenFail, {padB}, {"Back"}},
      {"failure", screenFail, {padA}, {"Try again"}},
      {"failure", screenFail, {padUp, padA}, {"Try again"}},
  };
  for (const Case& c : cases) {
    // Several cases share a scene, so the trace adds the index, taken from the case's distance to
    // the start of the array.
    SCOPED_TRACE(std::string{c.scene} + ", case " + std::to_string(&c - cases));
    a.scr = c.on;
    // Given on every screen, though it is the start screen that needs it: without a game its build
    // button is disabled and the steps would come out differently.
    a.st.Game = makeGame();
    a.kit.focus.reset();
    a.kit.ring = false;
    pressed.clear();
    ASSERT_TRUE(tick());
    for (const Input& input : c.inputs) {
      recordPresses();
      // A variant holds exactly one of the two, so just one of these lines sets an input.
      if (const auto* key = std::get_if<KeyPress>(&input)) host.pressedKeys = {*key};
      if (const auto* pad = std::get_if<gfx::PadPress>(&input)) host.pressedPad = {*pad};
      ASSERT_TRUE(tick());
    }
    EXPECT_EQ(pressed, c.want);
  }
  a.scr = screenStart;
  a.kit.focus.reset();
  a.kit.ring = false;
  host.pressedPad = {padDown};
  ASSERT_TRUE(tick());
  EXPECT_TRUE(a.kit.ring) << "the focus a controller moves shows its ring";
}

TEST_F(Keys, TheFocusFollowsItsButtonAndFallsBackToNoneWhenItIsGone) {
  a.st.Game = makeGame();
  (void)type({tab, tab, tab});
  // With no focus at all, value_or yields an empty Focus, so the check fails on the label instead
  // of reading an empty optional.
  EXPECT_EQ(a.kit.focus.value_or(ui::Focus{}).label, "Build my recomp");
  EXPECT_EQ(type({}), std::vector<std::string>{});  // frames go by: the focus stays
  ASSERT_TRUE(a.kit.focus);
  a.st.Game.clear();  // the build button is disabled now
  // The first tick starts from buttons drawn while build was still enabled; the second starts from
  // a frame drawn without it, and by then the focus must be gone.
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick());
  EXPECT_FALSE(a.kit.focus);
  a.st.Game = makeGame();
  EXPECT_EQ(type({tab, enter}), std::vector<std::string>{"Choose folder\u2026"});
}

TEST_F(Keys, AButtonThatItsKeyRelabelsKeepsTheFocusAndOneThatLeavesTheScreenDropsIt) {
  a.scr = screenWork;
  ASSERT_TRUE(tick());
  // The presses are not recorded here, so the button really acts. Tab reaches "Show details", and
  // three spaces turn the details on, off and on, which leaves the label at "Hide details". A
  // focus tied to the old label alone would be lost after the first space.
  for (const KeyPress& key : {tab, space, space, space}) {
    host.pressedKeys = {key};
    ASSERT_TRUE(tick());
  }
  ASSERT_TRUE(tick());
  EXPECT_EQ(a.kit.focus.value_or(ui::Focus{}).label, "Hide details");
  host.pressedKeys = {space};
  ASSERT_TRUE(tick());
  EXPECT_FALSE(a.details) << "each space pressed the button it had relabelled";
  EXPECT_TRUE(a.kit.ring);

  a.scr = screenFail;
  ASSERT_TRUE(tick());
  host.pressedKeys = {tab};  // "Back", the first button
  ASSERT_TRUE(tick());
  ASSERT_EQ(a.kit.focus.value_or(ui::Focus{}).label, "Back");
  host.pressedKeys = {enter};
  // The first tick lets Enter press Back, which changes the screen; the second runs on the start
  // screen, where the old focus has no button.
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick());
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_FALSE(a.kit.focus) << "the start screen's first button is not the one pressed";
}

TEST_F(Keys, TheRingShowsOnlyAfterAKeyMovedTheFocusAndGoesWithAClick) {
  a.st.Game = makeGame();
  // Each call runs a whole tick and counts the rings it drew, so input set before a call is
  // handled in that same frame.
  const auto rings = [&] {
    gfx::DrawList d;
    EXPECT_TRUE(tick(&d));
    int n = 0;
    for (const auto& c : d.commands())
      n += std::holds_alternative<gfx::RingCommand>(c) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(rings(), 0);
  host.pressedKeys = {enter};  // the primary button, without a focus to show
  // Keeps Enter from starting a real build, since it would press "Build my recomp".
  recordPresses();
  EXPECT_EQ(rings(), 0);
  host.pressedKeys = {tab};
  EXPECT_EQ(rings(), 1);
  // No key is set for this frame: the ring stays until something takes it away.
  EXPECT_EQ(rings(), 1);
  pointAt(450, 450);  // a click on nothing
  host.pressed = true;
  EXPECT_EQ(rings(), 0);
  EXPECT_FALSE(a.kit.focus);
}

TEST_F(Keys, KeysAfterAnActionWaitForTheFrameItBrings) {
  a.scr = screenFail;
  ASSERT_TRUE(tick());
  // Escape changes the screen, so the two keys behind it must not act on the failure screen's
  // buttons. They are held back in keysWaiting.
  host.pressedKeys = {escape, tab, enter};  // Back, then the start screen's first button
  ASSERT_TRUE(tick());
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.keysWaiting.size(), 2u);
  EXPECT_FALSE(host.rested) << "keys wait: the next tick comes at once";
  // Only now do the hits belong to the start screen. The next tick takes both waiting keys, as Tab
  // merely moves the focus and does not hold up the Enter after it.
  recordPresses();
  ASSERT_TRUE(tick());
  EXPECT_EQ(pressed, std::vector<std::string>{"Choose folder\u2026"});
  EXPECT_TRUE(a.keysWaiting.empty());
}

TEST_F(Keys, ScreenshotModeTakesNoKeys) {
  a.shots = tmp.path("shots");
  // Points the system's temporary directory into the test's own folder until the test ends;
  // Windows reads it from TMP, the other platforms from TMPDIR.
  recomp::test::EnvOverride tmpdir{port::windows ? "TMP" : "TMPDIR", tmp.mkdir("tmp")};
  ASSERT_TRUE(tick());  // scene 0: a game found
  recordPresses();
  host.pressedKeys = {tab, enter};
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  // The keys neither press a button nor move the focus.
  EXPECT_TRUE(pressed.empty());
  EXPECT_FALSE(a.kit.focus);
}

}  // namespace
}  // namespace recomp::app
