#include "gfx/window_fit.h"

#include <gtest/gtest.h>

namespace recomp::gfx {
namespace {

// The 900 by 580 window on common screens. Sizes in the comments are the window's own area.
TEST(PlaceWindow, TheDisplaysScaleCutToWhatFitsTheUsableAreaNeverBelowOne) {
  struct Case {
    const char* screen;
    ScreenRect usable;
    double displayScale;
    Frame frame;
    Placement want;
  };
  const Frame none{};
  const Frame titleBar{.left = 1, .top = 30, .right = 1, .bottom = 1};
  const Frame win10{.left = 8, .top = 31, .right = 8, .bottom = 8};
  const Case cases[] = {
      // room to spare: the display's own scale, centred
      {"1920x1080 at 100 %", {0, 0, 1920, 1040}, 1, win10, {1, 510, 241}},
      {"1920x1080 at 150 %", {0, 0, 1920, 1040}, 1.5, win10, {1.5, 285, 96}},
      {"1366x768 at 100 %", {0, 0, 1366, 728}, 1, win10, {1, 233, 85}},
      // 725 + 39 rows of frame exceed the 728 left above a 40-row task bar: 689 / 580
      {"1366x768 at 125 %", {0, 0, 1366, 728}, 1.25, win10, {689.0 / 580, 148, 31}},
      {"1366x768 at 125 %, no task bar", {0, 0, 1366, 768}, 1.25, win10, {1.25, 120, 33}},
      {"1280x800 at 200 %", {0, 0, 1280, 800}, 2, titleBar, {769.0 / 580, 43, 30}},
      {"1280x800 at 200 %, no frame", {0, 0, 1280, 800}, 2, none, {800.0 / 580, 19, 0}},
      {"1920x1080 at 175 %", {0, 0, 1920, 1040}, 1.75, win10, {1001.0 / 580, 183, 31}},
      // a narrow screen limits across instead
      {"1024x1200 portrait at 200 %", {0, 0, 1024, 1200}, 2, titleBar, {1022.0 / 900, 1, 285}},
      // the usable area away from the origin: a panel on top, a second monitor to the left
      {"panel of 27 on top", {0, 27, 1280, 773}, 1, titleBar, {1, 190, 138}},
      {"second monitor", {-1280, 0, 1280, 1024}, 1, titleBar, {1, -1090, 236}},
      // too small even at 1: scale 1, the frame's top-left kept on the screen
      {"800x600 at 100 %", {0, 0, 800, 600}, 1, win10, {1, 8, 31}},
      {"800x600 at 150 %", {0, 0, 800, 600}, 1.5, win10, {1, 8, 31}},
      // a display that states less than 96 dpi, or nothing at all
      {"72 dpi", {0, 0, 1920, 1200}, 0.75, none, {1, 510, 310}},
      {"no scale", {0, 0, 1920, 1200}, 0, none, {1, 510, 310}},
      // a display that reports no usable area: the display's scale alone
      {"no usable area", {0, 0, 0, 0}, 2, titleBar, {2, 1, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const Placement got = placeWindow(900, 580, c.displayScale, c.usable, c.frame);
    EXPECT_DOUBLE_EQ(got.scale, c.want.scale);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    // Whatever can fit does: the frame lies inside the usable area.
    const int outerW = static_cast<int>(900 * got.scale) + c.frame.left + c.frame.right;
    const int outerH = static_cast<int>(580 * got.scale) + c.frame.top + c.frame.bottom;
    if (c.usable.w == 0 || outerW > c.usable.w || outerH > c.usable.h) continue;
    EXPECT_GE(got.x - c.frame.left, c.usable.x);
    EXPECT_GE(got.y - c.frame.top, c.usable.y);
    EXPECT_LE(got.x - c.frame.left + outerW, c.usable.x + c.usable.w);
    EXPECT_LE(got.y - c.frame.top + outerH, c.usable.y + c.usable.h);
  }
}

}  // namespace
}  // namespace recomp::gfx
