// The build progress screen drawn headless: the bar and its highlight by the rectangles they
// record and the colours they leave, the label and the console lines by the texts drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "port/step_times.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

constexpr Colour blue{0x30, 0x80, 0xc0, 0xff};
// Each colour channel of blue plus 0x32, with alpha unchanged: 0x30 gives 0x62, 0x80 gives 0xb2,
// 0xc0 gives 0xf2. The tests pick out the highlight by this exact colour, so a change of accent
// needs a matching change here.
constexpr Colour blueLight{0x62, 0xb2, 0xf2, 0xff};

class ProgressScreen : public test::UiFixture {
 protected:
  ProgressScreen() {
    a.accent = blue;
    a.scr = screenWork;
    a.start = std::chrono::system_clock::now();
    a.transcript.stepText = "Downloading";
  }

  gfx::DrawList draw() {
    gfx::DrawList d(ui::windowWidth, ui::windowHeight);
    a.Draw(host, d);
    return d;
  }

  // The middle band of a rounded box in colour `c` on the bar's row: its x and width.
  static std::vector<gfx::RectCommand> bands(const gfx::DrawList& d, Colour c) {
    std::vector<gfx::RectCommand> out;
    for (const auto& cmd : d.commands()) {
      // A rounded box leaves several rectangles, so the exact row y 203 selects one per box.
      // Moving the bar on the screen empties every result, which the size checks in the tests then
      // report.
      if (const auto* r = std::get_if<gfx::RectCommand>(&cmd); r && r->c == c && r->y == 203) {
        out.push_back(*r);
      }
    }
    return out;
  }
};

// The bar's width for a share of the whole build.
constexpr double width(double share) {
  return share * ui::contentWidth;
}
// Step s of n: the sources' tenth and (s - 1) / n of the rest.
constexpr double stepShare(double s, double n) {
  return 0.1 + 0.9 * (s - 1) / n;
}

// One bar over the whole build: the sources, then the setup's steps. What the build reports may
// fall back (a download started again, a setup whose step count changes): the bar does not.
TEST_F(ProgressScreen, OneBarOverTheWholeBuildThatNeverRunsBackwards) {
  a.sourceCount = 2;
  struct Case {
    const char* when;
    std::size_t source;
    double fetched;
    bool setup;
    std::int64_t step, steps;
    double width;
  };
  const Case cases[] = {
      {"started", 0, 0, false, 0, 0, 16.56},
      {"first source unpacked", 1, 1, false, 0, 0, width(0.05)},
      {"its download started again", 1, 0.2, false, 0, 0, width(0.05)},
      {"second source half unpacked", 2, 0.75, false, 0, 0, width(0.0875)},
      {"setup started", 2, 1, true, 0, 0, width(0.1)},
      {"step 1 of 11", 2, 1, true, 1, 11, width(0.1)},
      {"step 5 of 11", 2, 1, true, 5, 11, width(stepShare(5, 11))},
      {"step 1 of 3 after it", 2, 1, true, 1, 3, width(stepShare(5, 11))},
      {"step 3 of 3", 2, 1, true, 3, 3, width(stepShare(3, 3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    a.sourceNumber = c.source;
    a.fetchShare = c.fetched;
    a.setupStarted = c.setup;
    a.transcript.step = c.step;
    a.transcript.steps = c.steps;
    const auto bar = bands(draw(), blue);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].x, ui::left);
    EXPECT_NEAR(bar[0].w, c.width, 1e-3);
  }
}

TEST_F(ProgressScreen, TheStepsBeforeTheCurrentOneFillTheRestWithNoUpperLimit) {
  struct Case {
    std::int64_t step, steps;
    double width;
  };
  for (const Case c :
       {Case{1, 11, width(0.1)}, Case{4, 11, width(stepShare(4, 11))},
        Case{11, 11, width(stepShare(11, 11))}, Case{14, 11, width(stepShare(14, 11))}}) {
    SCOPED_TRACE(testing::Message() << c.step << "/" << c.steps);
    a.barShown = 0;  // a build of its own
    a.transcript.step = c.step;
    a.transcript.steps = c.steps;
    const auto bar = bands(draw(), blue);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_NEAR(bar[0].w, c.width, 1e-3);
    const auto track = bands(draw(), ui::panel);
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0].w, ui::contentWidth);
  }
}

TEST_F(ProgressScreen, TheHighlightSweepsTheBarEveryNinetyTicksAndMayPassItsEnd) {
  a.transcript.step = 4;
  a.transcript.steps = 11;
  const double bar = width(stepShare(4, 11));
  struct Case {
    std::int64_t frame;
    double x;
  };
  for (const Case c : {Case{0, ui::left}, Case{90, ui::left}, Case{180, ui::left},
                       Case{45, ui::left + bar / 2}, Case{89, ui::left + bar * 89 / 90}}) {
    SCOPED_TRACE(c.frame);
    a.frame = c.frame;
    const auto light = bands(draw(), blueLight);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_NEAR(light[0].x, c.x, 1e-3);
    EXPECT_EQ(light[0].w, 60);
  }
  // Near the end of its run it lies over the track, unclipped.
  a.frame = 89;
  const gfx::Canvas c = render();
  EXPECT_EQ(c.at(static_cast<int>(ui::left + bar) + 30, 203), blueLight);
  EXPECT_EQ(c.at(static_cast<int>(ui::left + bar) + 80, 203), ui::panel);
  EXPECT_EQ(c.at(50, 203), blue);
}

// Brightening saturates per channel: 0xd0 + 0x32 would be 0x102 and stays at 0xff, while 0x10
// becomes 0x42.
TEST_F(ProgressScreen, TheHighlightIsTheAccentBrightenedAndNeverWiderThanTheBar) {
  a.accent = {0xd0, 0x10, 0xff, 0xff};
  const auto light = bands(draw(), Colour{0xff, 0x42, 0xff, 0xff});
  ASSERT_EQ(light.size(), 1u);
  EXPECT_NEAR(light[0].w, 16.56, 1e-3);  // before the first step the bar is narrower than 60
}

TEST_F(ProgressScreen, TheLabelNamesTheStepOnceStepsAreAnnounced) {
  a.transcript.stepText = "Ashen Tide: finding every function";
  EXPECT_EQ(texts(draw())[4].s, "Ashen Tide: finding every function");
  a.transcript.step = 4;
  a.transcript.steps = 11;
  const auto drawn = texts(draw());
  EXPECT_EQ(drawn[4].s, "Step 4 of 11:  Ashen Tide: finding every function");
  EXPECT_EQ(drawn[4].y, 162);
  EXPECT_EQ(drawn[3].s, "Building your recomp");
}

TEST_F(ProgressScreen, TheElapsedLineCountsWholeSeconds) {
  // 754.6 seconds is 12 minutes and 34.6 seconds, cut to 34. The spare 0.4 seconds lets the test
  // run a little late without reaching 35.
  a.start = std::chrono::system_clock::now() - std::chrono::milliseconds{754600};
  EXPECT_EQ(texts(draw())[5].s,
            "12m34s so far. The first build is long; you can leave it running.");
  a.start = std::chrono::system_clock::now() + std::chrono::seconds{5};  // a clock set back
  EXPECT_TRUE(texts(draw())[5].s.starts_with("0s so far."));
}

// The time left from the last build's steps (2, 5 and 3 minutes), against a clock of the test's.
class TimeLeftOnScreen : public ProgressScreen {
 protected:
  using clock = std::chrono::steady_clock;
  TimeLeftOnScreen() {
    a.clock = [this] { return now; };
    a.lastStepTimes = {std::chrono::minutes{2}, std::chrono::minutes{5}, std::chrono::minutes{3}};
    a.transcript.steps = 3;
  }
  void stepTo(std::int64_t step) {
    a.transcript.step = step;
    a.stepClock.seen(step, a.transcript.steps, now);
  }
  clock::time_point now = clock::time_point{} + std::chrono::hours{1};
};

TEST_F(TimeLeftOnScreen, EndsTheElapsedLineOnceTheFirstStepIsDoneButNotInScreenshots) {
  stepTo(1);
  now += std::chrono::minutes{2};
  EXPECT_EQ(texts(draw()).size(), 6u + 2);  // nothing during the first step
  stepTo(2);
  now += std::chrono::minutes{1};
  const auto drawn = texts(draw());
  ASSERT_EQ(drawn.size(), 6u + 1 + 2);
  EXPECT_EQ(drawn[6].s, "about 7 minutes left");
  EXPECT_EQ(drawn[6].y, 222);
  EXPECT_NEAR(drawn[6].x + a.kit.width(drawn[6].s, 14, ui::faceRegular), ui::right, 1e-3);
  EXPECT_EQ(drawn[6].c, ui::dim);

  a.shots = tmp.path("shots");
  EXPECT_EQ(texts(draw()).size(), 6u + 2);
}

TEST_F(TimeLeftOnScreen, FitsBesideTheLongestElapsedLineAtEveryScale) {
  a.lastStepTimes.back() = port::maxStepTime;  // the longest estimate a record can give
  stepTo(2);
  a.start = std::chrono::system_clock::now() - std::chrono::seconds{99 * 3600 + 59 * 60 + 59};
  for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    host.scale = scale;
    (void)a.Layout(host, ui::windowWidth, ui::windowHeight);
    const auto drawn = texts(draw());
    ASSERT_EQ(drawn.size(), 6u + 1 + 2);
    ASSERT_TRUE(drawn[5].s.starts_with("99h59m59s so far."));
    ASSERT_TRUE(drawn[6].s.starts_with("about 166672 minutes"));
    const double elapsedEnd = drawn[5].x + a.kit.width(drawn[5].s, 14, ui::faceRegular) * scale;
    const double timeLeftEnd = drawn[6].x + a.kit.width(drawn[6].s, 14, ui::faceRegular) * scale;
    EXPECT_GE(drawn[6].x - elapsedEnd, 24 * scale);  // a clear gap between the two
    EXPECT_LE(timeLeftEnd, ui::right * scale + 1);
  }
}

TEST_F(ProgressScreen, DetailsShowTheNewestFourteenLinesFitted) {
  a.details = true;
  a.transcript.lines = {"one", "two", ""};
  auto drawn = texts(draw());
  ASSERT_EQ(drawn.size(), 6u + 3 + 2);  // chrome 3, heading, label, elapsed, lines, buttons
  EXPECT_EQ(drawn[6].s, "one");
  EXPECT_EQ(drawn[6].y, 268);
  EXPECT_EQ(drawn[7].y, 284.5);
  EXPECT_EQ(drawn[8].y, 301);
  EXPECT_EQ(drawn[9].s, "Hide details");

  a.transcript.lines.clear();
  for (int i = 0; i < 40; ++i)
    a.transcript.lines.push_back("line " + std::to_string(i));
  a.transcript.lines.back() = std::string(200, 'w');
  drawn = texts(draw());
  ASSERT_EQ(drawn.size(), 6u + 14 + 2);
  EXPECT_EQ(drawn[6].s, "line 26");
  EXPECT_EQ(drawn[19].y, 482.5);
  EXPECT_NE(drawn[19].s.find(" \u2026 "), std::string::npos);
  EXPECT_LE(a.kit.width(drawn[19].s, 12, ui::faceMono), 796);

  const gfx::Canvas c = render();
  EXPECT_EQ(c.at(600, 500), ui::consoleBack);
}

TEST_F(ProgressScreen, TheButtonsFlipDetailsAndCancel) {
  a.transcript.lines = {"hidden"};
  EXPECT_EQ(texts(draw()).size(), 6u + 2);  // no console lines
  pointAt(100, 530);
  host.pressed = true;
  gfx::DrawList shown;
  ASSERT_TRUE(tick(&shown));
  EXPECT_TRUE(a.details);
  EXPECT_EQ(texts(shown).back().s, "Cancel");
  EXPECT_EQ(texts(shown)[6].s, "hidden");

  pointAt(780, 530);
  host.pressed = true;
  ASSERT_TRUE(tick());
  EXPECT_EQ(a.scr, screenStart);
}

}  // namespace
}  // namespace recomp::app
