// Screenshot mode driven tick by tick without a window: the fixed timeline, the six images
// and what they show, saving once per frame count, and the failures it steps over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/paths.h"
#include "port/build_info.h"
#include "support/png_file.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

class Shots : public test::UiFixture {
 protected:
  recomp::test::EnvOverride tmpdir{port::windows ? "TMP" : "TMPDIR", tmp.mkdir("tmp")};

  Shots() {
    a.shots = tmp.path("shots");
    a.stPath = tmp.path("config/port.json");
  }

  // Ticks until the loop is told to end; the number of the tick that ended it.
  std::int64_t runToEnd() {
    for (int i = 0; i < 200; ++i) {
      auto flow = tick();
      EXPECT_FALSE(host.rested) << "the scenes keep their fixed ticks";
      if (!flow) return -1;
      if (*flow == gfx::Flow::terminate) return a.frame;
    }
    return -1;
  }

  std::string shot(int n) const { return tmp.path("shots/screen-" + std::to_string(n) + ".png"); }
};

TEST_F(Shots, SixScenesOnAFixedTimelineThenTheProgramEnds) {
  tmp.write("shots/screen-2.png", "an older file");
  EXPECT_EQ(runToEnd(), 50);
  EXPECT_EQ(a.shotN, 6);
  EXPECT_FALSE(std::filesystem::exists(a.stPath)) << "the scenes never save the state";

  struct Look {
    int x, y;
    Colour c;
  };
  const Look looks[6][2] = {
      {{62, 167, ui::good}, {650, 505, a.accent}},          // a game found; build enabled
      {{62, 167, ui::warn}, {650, 505, ui::panel}},         // no game; build disabled
      {{50, 203, a.accent}, {600, 300, ui::bg}},            // progress without details
      {{50, 203, a.accent}, {600, 300, ui::consoleBack}},   // progress with details
      {{40, 225, a.accent}, {620, 200, ui::edge}},          // Play buttons; shortcuts
      {{600, 300, ui::consoleBack}, {212, 545, ui::edge}},  // the output; an enabled log button
  };
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    const auto image = recomp::test::readPng(shot(n));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), ui::windowWidth);
    ASSERT_EQ(image->height(), ui::windowHeight);
    for (const Look& l : looks[n])
      EXPECT_EQ(image->at(l.x, l.y), l.c) << l.x << "," << l.y;
  }
  EXPECT_FALSE(std::filesystem::exists(shot(6)));
  EXPECT_EQ(a.scr, screenFail);
  EXPECT_EQ(a.launchers.size(), 2u);
  EXPECT_EQ(a.st.Game, "");
}

// Where the pointer rests does not show: the images depend on the scenes alone.
TEST_F(Shots, NoButtonIsLitUnderThePointer) {
  pointAt(240, 297);  // the second Play button of the ready screen
  host.pressed = false;
  EXPECT_EQ(runToEnd(), 50);
  const auto ready = recomp::test::readPng(shot(4));
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->at(40, 297), a.accent);
  EXPECT_EQ(host.shape, gfx::CursorShape::arrow);
}

TEST_F(Shots, TheImageHasTheWindowsDevicePixels) {
  host.scale = 2;
  for (int i = 0; i < 7; ++i)
    ASSERT_TRUE(tick());
  const auto image = recomp::test::readPng(shot(0));
  if (!image) {
    ADD_FAILURE() << "no image";
    return;
  }
  EXPECT_EQ(image->width(), 1800);
  EXPECT_EQ(image->height(), 1160);
}

TEST_F(Shots, EachFrameCountSavesOnceAndAMissedFrameRepeatsTheScene) {
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(tick());
  // Tick 7 is not drawn: nothing is saved, and tick 9 sets scene 0 up again.
  (void)a.Layout(host, ui::windowWidth, ui::windowHeight);
  ASSERT_TRUE(a.Update(host));
  EXPECT_EQ(a.shotN, 0);
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(tick());
  EXPECT_EQ(a.frame, 15);
  EXPECT_EQ(a.shotN, 1);
  EXPECT_TRUE(std::filesystem::exists(shot(0)));

  // Tick 23 drawn twice saves scene 1 once.
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(tick());
  gfx::DrawList again(ui::windowWidth, ui::windowHeight);
  a.Draw(host, again);
  EXPECT_EQ(a.shotN, 2);
  EXPECT_FALSE(std::filesystem::exists(shot(2)));
}

TEST_F(Shots, AFolderThatCannotBeMadeStillStepsThroughEveryScene) {
  a.shots = tmp.write("in-the-way") + "/shots";
  EXPECT_EQ(runToEnd(), 50);
  EXPECT_EQ(a.shotN, 6);
}

TEST_F(Shots, TheFirstSceneMakesAGameOnlyForPlainPatterns) {
  struct Case {
    std::vector<std::string> files;
    std::string steam;
    bool found;
  };
  for (const Case& c :
       {Case{{"*.EXE", "DATA?.PAK|other"}, "Port Game", true}, Case{{"x.dat"}, "", true},
        Case{{"[ab].dat"}, "Port Game", false}, Case{{"sub/x.dat"}, "Port Game", false}}) {
    SCOPED_TRACE(c.files.front());
    a.m.Game.Files = c.files;
    a.m.Game.Steam = c.steam;
    a.frame = 0;
    a.shotN = 0;
    ASSERT_TRUE(tick());
    EXPECT_EQ(a.st.Game,
              joinPath({tmp.path("tmp"), "SteamLibrary", "steamapps", "common", c.steam}));
    EXPECT_EQ(a.m.isGame(a.st.Game), c.found);
    EXPECT_EQ(a.found, "Found in your Steam library");
    EXPECT_EQ(a.scr, screenStart);
  }
  EXPECT_TRUE(
      std::filesystem::exists(tmp.path("tmp/SteamLibrary/steamapps/common/Port Game/game.EXE")));
  EXPECT_TRUE(
      std::filesystem::exists(tmp.path("tmp/SteamLibrary/steamapps/common/Port Game/DATAx.PAK")));
}

}  // namespace
}  // namespace recomp::app
