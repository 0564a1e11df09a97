// The frame loop's contract, driven tick by tick through a fake host: click mapping, queued
// work, the close request, the cursor shape and the window chrome.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>

#include "core/utf8.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

using Frame = test::UiFixture;

TEST_F(Frame, LayoutStoresTheScaleAndSizesTheImageInDevicePixels) {
  struct Case {
    double scale;
    gfx::Size want;
  };
  // The fractional scales guard the rounding: 1.1 has no exact binary form, and 900 * 1.1 comes
  // out as a double just above 990, so rounding up would give a width of 991.
  for (const Case c : {Case{1, {900, 580}}, Case{1.5, {1350, 870}}, Case{2, {1800, 1160}},
                       Case{1.25, {1125, 725}}, Case{1.1, {990, 638}}}) {
    host.scale = c.scale;
    EXPECT_EQ(a.Layout(host, ui::windowWidth, ui::windowHeight), c.want) << c.scale;
    EXPECT_EQ(a.kit.k, c.scale);
  }
}

TEST_F(Frame, ClicksMapToLogicalPixelsByTruncation) {
  host.scale = 1.5;
  int clicks = 0;
  // A region of exactly one logical pixel, since Max is exclusive. At scale 1.5 device 100 is 66.7
  // and device 99 is 66, both cut to 66 and inside; 101 is 67.3, cut to 67, and 98 is 65.3, cut to
  // 65, both outside. Rounding to the nearest would turn 100 into 67 and miss.
  a.kit.nextHits = {{.r = {{66, 66}, {67, 67}}, .fn = [&] { ++clicks; }}};
  struct Case {
    gfx::Point device;
    int want;
  };
  for (const Case c : {Case{{100, 100}, 1}, Case{{99, 99}, 1}, Case{{101, 100}, 0},
                       Case{{98, 100}, 0}, Case{{100, 101}, 0}}) {
    clicks = 0;
    host.at = c.device;
    host.pressed = true;
    // Layout comes before Update in each case, so the scale of 1.5 is stored before the click is
    // mapped. Nothing is drawn in between, and the one region set above serves all the cases.
    ASSERT_TRUE(a.Layout(host, ui::windowWidth, ui::windowHeight).width > 0);
    ASSERT_TRUE(a.Update(host));
    EXPECT_EQ(clicks, c.want) << c.device.x << "," << c.device.y;
  }
}

TEST_F(Frame, TheFirstRegionWinsAndAClickRunsOneActionOnce) {
  std::vector<int> ran;
  a.kit.nextHits = {{.r = {{0, 0}, {100, 100}}, .fn = [&] { ran.push_back(1); }},
                    {.r = {{50, 50}, {150, 150}}, .fn = [&] { ran.push_back(2); }}};
  // This point lies in both regions, which overlap from 50 to 100, so only their order in the list
  // decides which action runs.
  host.at = {60, 60};
  host.pressed = true;
  ASSERT_TRUE(a.Update(host));
  EXPECT_EQ(ran, std::vector<int>{1});
  host.pressed = false;  // the button held down over later ticks is no new click
  ASSERT_TRUE(a.Update(host));
  EXPECT_EQ(ran, std::vector<int>{1});
  host.pressed = true;
  host.at = {120, 120};
  host.pressed = true;
  ASSERT_TRUE(a.Update(host));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  // The button still counts as pressed here, so this tick is a real click that finds no region,
  // not a tick without one.
  host.at = {150, 60};  // on the second region's right edge, beside the first: nothing
  ASSERT_TRUE(a.Update(host));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(Frame, ClicksMatchTheRegionsOfTheFrameDrawnLast) {
  std::vector<std::string> ran;
  a.kit.nextHits = {{.r = {{0, 0}, {10, 10}}, .fn = [&] { ran.emplace_back("seen"); }}};
  {
    // The queue is shared with other threads, so it is filled only with the App's mutex held.
    std::lock_guard lock{a.mu};
    // Queued work that changes the screen runs first, but the click still hits what was seen.
    a.later.emplace_back([&] { a.scr = screenFail; });
  }
  host.at = {5, 5};
  host.pressed = true;
  ASSERT_TRUE(a.Update(host));
  EXPECT_EQ(ran, std::vector<std::string>{"seen"});
}

TEST_F(Frame, QueuedWorkRunsInOrderWithoutTheLock) {
  std::vector<int> order;
  std::vector<bool> lockFree;
  // Each job notes whether the mutex was free while it ran and gives it back at once. Job 2 then
  // locks it to queue a fourth, which would deadlock if Update ran the jobs with the lock held.
  // The jobs refer to this test's locals, so they must all have run before it returns.
  const auto work = [&](int n) {
    return [&, n] {
      const bool got = a.mu.try_lock();
      if (got) a.mu.unlock();
      lockFree.push_back(got);
      order.push_back(n);
      if (n == 2) {  // queued meanwhile: waits for the next tick
        std::lock_guard lock{a.mu};
        a.later.emplace_back([&] { order.push_back(4); });
      }
    };
  };
  {
    std::lock_guard lock{a.mu};
    for (int n = 1; n <= 3; ++n)
      a.later.emplace_back(work(n));
  }
  ASSERT_TRUE(a.Update(host));
  // Job 4 is missing although it was queued during this tick: a tick runs only what was waiting
  // when it took the queue, so work that keeps queueing more cannot hold up a frame.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(lockFree, (std::vector<bool>{true, true, true}));
  ASSERT_TRUE(a.Update(host));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(a.later.empty());
}

TEST_F(Frame, CloseEndsTheLoopAndKillsARunningSetupOnce) {
  std::vector<std::int64_t> killed;
  bool lockFree = false;
  // Stands in for the real kill, so the made-up pid below reaches no process. It also records
  // whether the mutex was free, because Update must let go of it before calling out.
  a.kill = [&](std::int64_t pid) {
    lockFree = a.mu.try_lock();
    if (lockFree) a.mu.unlock();
    killed.push_back(pid);
  };
  bool queuedRan = false;
  {
    std::lock_guard lock{a.mu};
    a.pid = 4321;
    a.later.emplace_back([&] { queuedRan = true; });
  }
  host.close = true;
  const auto flow = tick();
  ASSERT_TRUE(flow);
  EXPECT_EQ(*flow, gfx::Flow::terminate);
  EXPECT_EQ(killed, std::vector<std::int64_t>{4321});
  EXPECT_TRUE(lockFree);
  EXPECT_FALSE(queuedRan);  // nothing else runs on that tick
  // The tick that ends the loop is counted too.
  EXPECT_EQ(a.frame, 1);
}

// Two ways to end with nothing to kill: a close request while no setup has a pid, and the quitting
// flag without any close request.
TEST_F(Frame, CloseWithoutASetupOrByQuittingKillsNothing) {
  int kills = 0;
  a.kill = [&](std::int64_t) { ++kills; };
  host.close = true;
  EXPECT_EQ(*tick(), gfx::Flow::terminate);
  host.close = false;
  a.quitting = true;
  EXPECT_EQ(*tick(), gfx::Flow::terminate);
  EXPECT_EQ(kills, 0);
}

TEST_F(Frame, ABuildThatEndsAsksForAttentionAndACancelledOneDoesNot) {
  struct Case {
    const char* what;
    screen from, to;
    bool shots;
    int want;
  };
  // Attention is for a build that ended by itself: the screen must go from the progress screen to
  // the ready or failure screen. Going back to the start means the user cancelled and is already
  // there.
  const Case cases[] = {
      {"ready", screenWork, screenDone, false, 1},
      {"failed", screenWork, screenFail, false, 1},
      {"cancelled", screenWork, screenStart, false, 0},
      {"still building", screenWork, screenWork, false, 0},
      {"not from a build", screenFail, screenDone, false, 0},
      {"a screenshot scene", screenWork, screenDone, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.attentionCalls = 0;
    a.scr = c.from;
    // A folder set here marks a screenshot run; an empty string means a normal one.
    a.shots = c.shots ? tmp.path("shots") : "";
    {
      std::lock_guard lock{a.mu};
      a.later.emplace_back([this, to = c.to] { a.scr = to; });  // the build's result
    }
    ASSERT_TRUE(a.Update(host));
    // The second tick sees no new change of screen, so a count still at 1 proves the request is
    // not repeated on every later frame.
    ASSERT_TRUE(a.Update(host));
    EXPECT_EQ(host.attentionCalls, c.want);
  }
}

TEST_F(Frame, TheCursorIsAHandOnlyOverAnEnabledButton) {
  a.st.Game = makeGame();
  // Draws a first frame with the cursor elsewhere, so that the button is there to be pointed at.
  ASSERT_TRUE(tick());
  pointAt(700, 500);    // the Build button, enabled
  ASSERT_TRUE(tick());  // the frame drawn under the cursor sets the shape at once
  EXPECT_EQ(host.shape, gfx::CursorShape::pointer);
  ASSERT_TRUE(tick());
  EXPECT_EQ(host.shape, gfx::CursorShape::pointer);
  pointAt(450, 560);  // nothing there
  ASSERT_TRUE(tick());
  EXPECT_EQ(host.shape, gfx::CursorShape::arrow);
  // The frame drawn last still has the button enabled. The first tick below draws it disabled, and
  // the shape is read after the second, when no enabled region is left from before.
  a.st.Game.clear();  // the Build button disabled
  pointAt(700, 500);
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick());
  EXPECT_EQ(host.shape, gfx::CursorShape::arrow);
}

// An empty optional means the loop must go on ticking; restForever means it may sleep until
// something wakes it.
TEST_F(Frame, TheLoopRestsOnlyWhileNothingOnScreenChangesByItself) {
  using Rest = std::optional<std::chrono::milliseconds>;
  struct Case {
    const char* what;
    screen scr;
    bool game;
    bool queueMore;  // queued work that queues more
    Rest want;
  };
  // The start screen with a game folder has it looked at meanwhile (GameFolderWatch).
  const Case cases[] = {
      {"start", screenStart, true, false, gfx::restForever},
      {"start, no game", screenStart, false, false, gfx::restForever},
      {"progress", screenWork, true, false, std::nullopt},
      {"ready", screenDone, true, false, gfx::restForever},
      {"failure", screenFail, true, false, gfx::restForever},
      {"no screen", static_cast<screen>(7), true, false, gfx::restForever},
      {"failure, work queued", screenFail, true, true, std::nullopt},
  };
  const std::string game = makeGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.scr = c.scr;
    a.st.Game = c.game ? game : "";
    if (c.queueMore) {
      std::lock_guard lock{a.mu};
      // The job runs without the lock, so it can take it to queue another. That second job is
      // still waiting when the tick ends, and resting then would leave it undone.
      a.later.emplace_back([this] {
        std::lock_guard again{a.mu};
        a.later.emplace_back([] {});
      });
    }
    ASSERT_TRUE(tick());
    EXPECT_EQ(host.rested, c.want);
    // Runs the job a case may have left, so that it cannot keep a later case from resting.
    a.runLater();
  }
}

TEST_F(Frame, FrameCountsTicks) {
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(tick());
  EXPECT_EQ(a.frame, 5);
}

TEST_F(Frame, TheReleaseButtonIsRightAlignedAndComesFirst) {
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  for (const auto& t : texts(d))
    EXPECT_EQ(t.s.find(" is out: download"), std::string::npos);
  {
    std::lock_guard lock{a.mu};
    a.newTag = "v9.9.9";
    a.newURL = "https://example.invalid/releases/v9.9.9";
  }
  ASSERT_TRUE(tick(&d));
  ASSERT_FALSE(a.kit.nextHits.empty());
  // The first matching region takes a click, so being at the front keeps the button usable even if
  // a screen's region overlaps it.
  const ui::Rectangle r = a.kit.nextHits.front().r;  // before every screen button
  EXPECT_EQ(r.Min.Y, 50);
  EXPECT_EQ(r.Max.Y, 80);
  EXPECT_NEAR(r.Max.X, ui::right, 1);
  // The button is as wide as its label at size 15 plus 32 in all for the space at the sides.
  const double w = a.kit.width("v9.9.9 is out: download", 15, ui::faceRegular) + 32;
  EXPECT_EQ(r.Min.X, static_cast<int>(ui::right - w));
  bool labelled = false;
  for (const auto& t : texts(d))
    labelled = labelled || t.s == "v9.9.9 is out: download";
  EXPECT_TRUE(labelled);
}

// A tag of 40 characters covered the subtitle: the button keeps to a third of the header, the
// tag cut at its end; a tag that fits is drawn whole (the test above).
TEST_F(Frame, ALongReleaseTagIsCutToKeepTheButtonToAThirdOfTheHeader) {
  // Plain letters, the widest letters and characters of three bytes each, so that a cut by a fixed
  // count of characters or bytes would not pass for all of them.
  for (const std::string& tag :
       {std::string{"v2.0.0-release-candidate-with-a-long-name"}, std::string(60, 'W'),
        std::string{"v1.0-\u65e5\u672c\u8a9e\u7248\u65e5\u672c\u8a9e\u7248\u65e5\u672c"
                    "\u8a9e\u7248\u65e5\u672c\u8a9e\u7248"}}) {
    SCOPED_TRACE(tag);
    {
      std::lock_guard lock{a.mu};
      a.newTag = tag;
    }
    gfx::DrawList d;
    ASSERT_TRUE(tick(&d));
    const ui::Rectangle r = a.kit.nextHits.front().r;
    // A third of 900 is 300; the extra pixel allows for edges cut to whole numbers.
    EXPECT_LE(r.Max.X - r.Min.X, ui::windowWidth / 3 + 1);
    EXPECT_NEAR(r.Max.X, ui::right, 1);
    std::string label;
    for (const auto& t : texts(d)) {
      // Picks the label by place: within the button's height, 50 to 80, and right of its left
      // edge, which leaves out the header's other texts.
      if (t.y > 50 && t.y < 80 && t.x > static_cast<float>(r.Min.X)) label = t.s;
    }
    const std::string end = "\u2026 is out: download";
    ASSERT_TRUE(label.ends_with(end)) << label;
    const std::string kept = label.substr(0, label.size() - end.size());
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(tag.starts_with(kept)) << label;
    // As much of the tag as fits: one character more would not.
    const std::size_t more = kept.size() + utf8SequenceLength(tag[kept.size()]);
    EXPECT_GT(a.kit.width(tag.substr(0, more) + end, 15, ui::faceRegular) + 32,
              ui::windowWidth / 3.0);
  }
}

TEST_F(Frame, TheMessageLineIsShortenedInTheMiddle) {
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  // The message line is known by its height, 548, which no other text of this screen uses.
  for (const auto& t : texts(d))
    EXPECT_NE(t.y, 548.0f);  // empty: nothing drawn
  a.msg = "Could not start it: " + std::string(300, 'x') + " the end";
  ASSERT_TRUE(tick(&d));
  const auto all = texts(d);
  ASSERT_FALSE(all.empty());
  // The message is drawn last, so it is the last text in the list.
  const gfx::TextCommand& line = all.back();
  EXPECT_EQ(line.x, ui::left);
  EXPECT_EQ(line.y, 548);
  EXPECT_EQ(line.c, ui::warn);
  // Both ends must survive the cut: the start says what failed, and the end of a message often
  // holds the reason. Only the run of x between them gives way.
  EXPECT_TRUE(line.s.starts_with("Could not start it: ")) << line.s;
  EXPECT_NE(line.s.find(" \u2026 "), std::string::npos);
  EXPECT_TRUE(line.s.ends_with(" the end"));
  EXPECT_LE(a.kit.width(line.s, 14, ui::faceRegular), ui::contentWidth);
}

TEST_F(Frame, AnUnknownScreenDrawsTheChromeAlone) {
  a.scr = static_cast<screen>(7);
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  // No tag is set, so the header has no release button either, and nothing can be clicked.
  EXPECT_TRUE(a.kit.nextHits.empty());
  const auto all = texts(d);
  ASSERT_EQ(all.size(), 3u);  // title, subtitle, version
  EXPECT_EQ(all[0].s, "Fixture Port");
  EXPECT_EQ(all[1].s, "Recompiled for your computer, from your own copy of the game");
}

}  // namespace
}  // namespace recomp::app
