// The build progress screen drawn headless: the bar and its highlight by the rectangles they
// record and the colours they leave, the label and the console lines by the texts drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ui/layout.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

constexpr Colour blue{0x30, 0x80, 0xc0, 0xff};
constexpr Colour blueLight{0x62, 0xb2, 0xf2, 0xff};

class ProgressScreen : public test::UiFixture {
 protected:
  ProgressScreen() {
    a.accent = blue;
    a.scr = screenWork;
    a.start = std::chrono::system_clock::now();
    a.stepText = "Downloading";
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
      if (const auto* r = std::get_if<gfx::RectCommand>(&cmd); r && r->c == c && r->y == 203) {
        out.push_back(*r);
      }
    }
    return out;
  }
};

// While a source downloads with a known size or unpacks, the bar shows how much of it is done,
// until the first step line takes over.
TEST_F(ProgressScreen, TheBarShowsTheFetchUntilTheFirstStep) {
  struct Case {
    double share;
    std::int64_t step, steps;
    double width;
  };
  for (const Case c : {Case{0, 0, 0, 16.56}, Case{0.01, 0, 0, 16.56},
                       Case{0.5, 0, 0, ui::contentWidth / 2}, Case{1, 0, 0, ui::contentWidth},
                       Case{1, 1, 11, 16.56}, Case{0.5, 4, 11, ui::contentWidth * 3 / 11}}) {
    SCOPED_TRACE(testing::Message() << c.share << " " << c.step << "/" << c.steps);
    a.fetchShare = c.share;
    a.step = c.step;
    a.steps = c.steps;
    const auto bar = bands(draw(), blue);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_NEAR(bar[0].w, c.width, 1e-3);
  }
}

TEST_F(ProgressScreen, TheBarShowsTheStepsBeforeTheCurrentOne) {
  struct Case {
    std::int64_t step, steps;
    double width;
  };
  for (const Case c :
       {Case{0, 0, 16.56}, Case{1, 11, 16.56}, Case{4, 11, ui::contentWidth * 3 / 11},
        Case{11, 11, ui::contentWidth * 10 / 11}, Case{14, 11, ui::contentWidth * 13 / 11},
        Case{1, 100, 16.56}, Case{3, 100, 16.56}, Case{4, 100, 24.84}}) {
    SCOPED_TRACE(testing::Message() << c.step << "/" << c.steps);
    a.step = c.step;
    a.steps = c.steps;
    const auto bar = bands(draw(), blue);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].x, ui::left);
    EXPECT_NEAR(bar[0].w, c.width, 1e-3);
    const auto track = bands(draw(), ui::panel);
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0].w, ui::contentWidth);
  }
}

TEST_F(ProgressScreen, TheHighlightSweepsTheBarEveryNinetyTicksAndMayPassItsEnd) {
  a.step = 4;
  a.steps = 11;
  const double bar = ui::contentWidth * 3 / 11;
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

TEST_F(ProgressScreen, TheHighlightIsTheAccentBrightenedAndNeverWiderThanTheBar) {
  a.accent = {0xd0, 0x10, 0xff, 0xff};
  const auto light = bands(draw(), Colour{0xff, 0x42, 0xff, 0xff});
  ASSERT_EQ(light.size(), 1u);
  EXPECT_NEAR(light[0].w, 16.56, 1e-3);  // before the first step the bar is narrower than 60
}

TEST_F(ProgressScreen, TheLabelNamesTheStepOnceStepsAreAnnounced) {
  a.stepText = "Ashen Tide: finding every function";
  EXPECT_EQ(texts(draw())[4].s, "Ashen Tide: finding every function");
  a.step = 4;
  a.steps = 11;
  const auto drawn = texts(draw());
  EXPECT_EQ(drawn[4].s, "Step 4 of 11:  Ashen Tide: finding every function");
  EXPECT_EQ(drawn[4].y, 162);
  EXPECT_EQ(drawn[3].s, "Building your recomp");
}

TEST_F(ProgressScreen, TheElapsedLineCountsWholeSeconds) {
  a.start = std::chrono::system_clock::now() - std::chrono::milliseconds{754600};
  EXPECT_EQ(texts(draw())[5].s,
            "12m34s so far. The first build is long; you can leave it running.");
  a.start = std::chrono::system_clock::now() + std::chrono::seconds{5};  // a clock set back
  EXPECT_TRUE(texts(draw())[5].s.starts_with("0s so far."));
}

TEST_F(ProgressScreen, DetailsShowTheNewestFourteenLinesFitted) {
  a.details = true;
  a.lines = {"one", "two", ""};
  auto drawn = texts(draw());
  ASSERT_EQ(drawn.size(), 6u + 3 + 2);  // chrome 3, heading, label, elapsed, lines, buttons
  EXPECT_EQ(drawn[6].s, "one");
  EXPECT_EQ(drawn[6].y, 268);
  EXPECT_EQ(drawn[7].y, 284.5);
  EXPECT_EQ(drawn[8].y, 301);
  EXPECT_EQ(drawn[9].s, "Hide details");

  a.lines.clear();
  for (int i = 0; i < 40; ++i)
    a.lines.push_back("line " + std::to_string(i));
  a.lines.back() = std::string(200, 'w');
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
  a.lines = {"hidden"};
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
