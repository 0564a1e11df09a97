// The kit's operations, checked on the commands they record.
#include "ui/kit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <variant>

#include "support/faces.h"
#include "ui/palette.h"

namespace recomp::ui {
namespace {

// Runs a Kit against a list of draw commands and compares the geometry, colours and faces that
// come out, with the layout given in logical pixels and the commands in device pixels, scaled by
// kit.k. Tests set the scale first, then begin a frame with a pointer position, then draw; buttons
// also append click regions to nextHits, which begin empties. Commands pile up in dst across calls
// within a test, so index 0 is the oldest one unless the test replaces the list. GoogleTest builds
// a new fixture for each test, so no scale, focus or cached face carries over.
class KitTest : public ::testing::Test {
 protected:
  std::vector<gfx::FaceSource> srcs = test::faceSources();
  // Declared before kit, as srcs is, because members are initialised in declaration order and
  // kit's initialiser uses both.
  Colour accent{240, 100, 0, 255};
  Kit kit{srcs, accent};
  gfx::DrawList dst{1800, 1160};

  // Puts the cursor on logical point (x, y).
  void cursorAt(double x, double y) {
    // The scale is read here, so a test has to set kit.k before calling this. At k = 1.5 the point
    // (50, 30) becomes device pixel (75, 45). The call also starts a new frame, dropping regions
    // gathered so far.
    kit.begin({static_cast<int>(x * kit.k), static_cast<int>(y * kit.k)});
  }
  template <class C>
  std::vector<C> all() const {
    // Copies the commands of type C in the order they were recorded; the relative order of
    // different types is lost.
    std::vector<C> out;
    for (const auto& c : dst.commands()) {
      if (const auto* v = std::get_if<C>(&c)) out.push_back(*v);
    }
    return out;
  }
};

// Each rounded rectangle is recorded as two rectangles and four corner circles. The radius is the
// smallest of the one asked for, half the width and half the height, so no rectangle gets a
// negative size.
TEST_F(KitTest, RoundLimitsTheRadiusToHalfTheHeightAndHalfTheWidth) {
  kit.k = 2;
  kit.round(dst, 10, 20, 100, 14, 7, ink);  // a bar with fully rounded ends
  kit.round(dst, 10, 20, 10, 14, 7, ink);   // narrower than two radii: radius 5
  const auto rects = all<gfx::RectCommand>();
  const auto circles = all<gfx::CircleCommand>();
  ASSERT_EQ(rects.size(), 4u);
  ASSERT_EQ(circles.size(), 8u);
  // Inset by the radius at both ends: x = (10 + 7) * 2 = 34 and width = (100 - 14) * 2 = 172.
  EXPECT_EQ(rects[0], (gfx::RectCommand{34, 40, 172, 28, ink}));
  // The radius is exactly half the height, so the full-width strip has height (14 - 14) * 2 = 0
  // but is still recorded.
  EXPECT_EQ(rects[1], (gfx::RectCommand{20, 54, 200, 0, ink}));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(circles[i].r, 14);
  EXPECT_EQ(rects[2], (gfx::RectCommand{30, 40, 0, 28, ink}));
  // With radius 5 the strip starts at (20 + 5) * 2 = 50 and is (14 - 10) * 2 = 8 high.
  EXPECT_EQ(rects[3], (gfx::RectCommand{20, 50, 20, 8, ink}));
  // The width equals two radii, so left and right centres coincide at x = (10 + 5) * 2 = 30, and
  // each centre appears twice.
  const gfx::CircleCommand corners[] = {
      {30, 50, 10, ink}, {30, 50, 10, ink}, {30, 58, 10, ink}, {30, 58, 10, ink}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(circles[4 + i], corners[i]) << i;
}

TEST_F(KitTest, ButtonRegionsTruncateAndOrderTheirCorners) {
  struct Case {
    double x, y, w, h;
    Rectangle want;
  };
  // The far corner is computed first and then truncated: 36.2 + 99.9 = 136.1 gives 136, where
  // truncating position and width separately would give 135. A negative size swaps the corners, so
  // 100 - 50 = 50 becomes the minimum.
  const Case cases[] = {
      {36.9, 10.5, 100, 40, {{36, 10}, {136, 50}}},
      {36.2, 10.2, 99.9, 39.9, {{36, 10}, {136, 50}}},
      {100, 50, -50, -20, {{50, 30}, {100, 50}}},
  };
  for (const Case& c : cases) {
    // Starting a frame per case empties nextHits, which is what makes the count of one below hold
    // each time. The pointer is far from every button so that nothing hovers.
    kit.begin({-1000, -1000});
    kit.button(dst, c.x, c.y, c.w, c.h, "Go", false, true, [] {});
    ASSERT_EQ(kit.nextHits.size(), 1u);
    EXPECT_EQ(kit.nextHits[0].r.Min.X, c.want.Min.X);
    EXPECT_EQ(kit.nextHits[0].r.Min.Y, c.want.Min.Y);
    EXPECT_EQ(kit.nextHits[0].r.Max.X, c.want.Max.X);
    EXPECT_EQ(kit.nextHits[0].r.Max.Y, c.want.Max.Y);
  }
}

// The minimum corner belongs to the region and the maximum does not, so regions that share an edge
// never both claim a point on it.
TEST_F(KitTest, RegionsAreHalfOpen) {
  const Rectangle r{{36, 10}, {136, 50}};
  EXPECT_TRUE(r.contains({36, 10}));
  EXPECT_TRUE(r.contains({135, 49}));
  EXPECT_FALSE(r.contains({136, 20}));
  EXPECT_FALSE(r.contains({50, 50}));
  EXPECT_FALSE(r.contains({35, 20}));
  EXPECT_FALSE((Rectangle{{5, 5}, {5, 9}}.contains({5, 6})));  // empty holds nothing
}

TEST_F(KitTest, HoverLightensEachChannelBy24CappedAt255) {
  kit.k = 1.5;
  cursorAt(50, 30);
  kit.button(dst, 10, 10, 100, 40, "Build", true, true, [] {});
  EXPECT_TRUE(kit.hover);
  // The accent is {240, 100, 0, 255}: 240 + 24 = 264 is capped at 255, 100 becomes 124, 0 becomes
  // 24, and alpha stays at 255.
  const Colour lit{255, 124, 24, 255};
  for (const auto& r : all<gfx::RectCommand>())
    EXPECT_EQ(r.c, lit);
  for (const auto& c : all<gfx::CircleCommand>())
    EXPECT_EQ(c.c, lit);
  EXPECT_EQ(all<gfx::TextCommand>().at(0).c, white);  // the label keeps its colour
}

TEST_F(KitTest, ACursorOutsideLeavesTheButtonPlain) {
  // The button spans x from 10 to 110, and the maximum is exclusive.
  cursorAt(110, 30);  // on the right edge: outside
  kit.button(dst, 10, 10, 100, 40, "Rebuild", false, true, [] {});
  EXPECT_FALSE(kit.hover);
  EXPECT_EQ(all<gfx::RectCommand>().at(0).c, edge);
  EXPECT_EQ(all<gfx::TextCommand>().at(0).c, ink);
  EXPECT_EQ(kit.nextHits.size(), 1u);  // the region is added all the same
}

TEST_F(KitTest, ADisabledButtonIsGreyAddsNoRegionAndNeverHovers) {
  cursorAt(50, 30);
  kit.button(dst, 10, 10, 100, 54, "Build my recomp", true, false, [] {});
  EXPECT_FALSE(kit.hover);
  EXPECT_TRUE(kit.nextHits.empty());
  EXPECT_EQ(all<gfx::RectCommand>().at(0).c, panel);
  const auto label = all<gfx::TextCommand>().at(0);
  EXPECT_EQ(label.c, dim);
  EXPECT_EQ(label.face, &kit.face(18, faceBold));  // a primary button keeps its bold label
}

// Buttons at least 50 high get an 18 pixel label and the one at 49 gets 15, which pins the
// threshold from both sides.
TEST_F(KitTest, LabelSizeAndPlacement) {
  kit.k = 2;
  kit.begin({-1000, -1000});
  kit.button(dst, 100, 200, 230, 50, "Tall", false, true, [] {});
  kit.button(dst, 100, 200, 230, 49, "Short", false, true, [] {});
  const auto labels = all<gfx::TextCommand>();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].face, &kit.face(18, faceRegular));
  EXPECT_EQ(labels[1].face, &kit.face(15, faceRegular));
  const double w = kit.width("Tall", 18, faceRegular);
  EXPECT_FLOAT_EQ(labels[0].x, static_cast<float>((100 + (230 - w) / 2) * 2));
  // The label is centred using a line height of 1.25 times its size: 1.25 * 18 = 22.5 leaves 13.75
  // above it, so y = 213.75 * 2 = 427.5 device pixels.
  EXPECT_FLOAT_EQ(labels[0].y, static_cast<float>((200 + (50 - 1.25 * 18) / 2) * 2));
}

// The cache key is the size times scale times 4, truncated, together with the kind of face. Sizes
// that share a key share one face, whichever was asked for first.
TEST_F(KitTest, FacesAreKeyedByTruncatedQuarterDevicePixels) {
  kit.k = 1.5;
  gfx::Face& a = kit.face(13.3, faceMono);   // 79.8 quarter pixels
  gfx::Face& b = kit.face(13.33, faceMono);  // 79.98
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(kit.faces.count({79, faceMono}), 1u);
  EXPECT_DOUBLE_EQ(a.size(), 1.5 * 13.3);  // made at the size first asked for
  EXPECT_NE(&kit.face(13.3, faceRegular), &a);
  // 13.3 * 2 * 4 = 106.4 gives key 106, so this is a third entry beside the two with key 79.
  kit.k = 2;  // a new scale adds faces and keeps the old ones
  EXPECT_NE(&kit.face(13.3, faceMono), &a);
  EXPECT_EQ(kit.faces.size(), 3u);
}

TEST_F(KitTest, TextAndWidthWorkInLogicalPixels) {
  kit.k = 2;
  kit.text(dst, "Hello", 36, 20, 28, faceBold, ink);
  const auto t = all<gfx::TextCommand>().at(0);
  EXPECT_EQ(t.x, 72);
  EXPECT_EQ(t.y, 40);
  EXPECT_EQ(t.face, &kit.face(28, faceBold));
  EXPECT_EQ(kit.width("", 15, faceRegular), 0);
  const double at2 = kit.width("Choose folder", 15, faceRegular);
  kit.k = 1;
  // The width is divided by the scale again, so both scales should agree; the tolerance allows for
  // small differences between faces made at different sizes.
  EXPECT_NEAR(kit.width("Choose folder", 15, faceRegular), at2, 0.05);
  // Text of several lines is as wide as its widest line.
  EXPECT_DOUBLE_EQ(kit.width("ab\nabcd", 15, faceRegular), kit.width("abcd", 15, faceRegular));
}

TEST_F(KitTest, WithTheSystemsFacesMeasuringFittingAndDrawingSeeTheSameGlyphs) {
  // A game folder in Japanese, in the monospaced face that lacks its characters.
  const std::string path =
      "/home/\u5c71\u7530/\u30b2\u30fc\u30e0/\u65e5\u672c\u8a9e\u306e\u30d5\u30a9\u30eb\u30c0/"
      "Ember Coast 2";
  // Same sources and accent but no fallback set, so a different width from this kit shows that the
  // fallback took part in measuring.
  Kit boxes{srcs, accent};
  kit.fallback = std::make_unique<gfx::FontFallback>();
  for (const double k : {1.0, 2.0}) {
    kit.k = boxes.k = k;
    const double w = kit.width(path, 13, faceMono);
    EXPECT_NE(w, boxes.width(path, 13, faceMono));
    EXPECT_DOUBLE_EQ(w, kit.face(13, faceMono).measure(path) / k);
    // Fitting to 60 % of its width gives a text that fits by the same measure.
    const std::string fitted = kit.fit(path, 13, faceMono, 0.6 * w);
    EXPECT_LT(fitted.size(), path.size());
    EXPECT_LE(kit.width(fitted, 13, faceMono), 0.6 * w);
    // The text drawn is the text measured, with the face that measured it.
    kit.text(dst, fitted, 56, 200, 13, faceMono, dim);
    EXPECT_EQ(all<gfx::TextCommand>().back().face, &kit.face(13, faceMono));
  }
}

TEST_F(KitTest, CardIsAPanelWithACaption) {
  kit.card(dst, 120, 100, "YOUR GAME");
  // No scale is set here, so logical and device pixels coincide. The caption sits 10 to the right
  // of the panel's left edge and 16 below its top.
  EXPECT_EQ(all<gfx::RectCommand>().at(0), (gfx::RectCommand{46, 120, 808, 100, panel}));
  const auto caption = all<gfx::TextCommand>().at(0);
  EXPECT_EQ(caption.s, "YOUR GAME");
  EXPECT_EQ(caption.x, 56);
  EXPECT_EQ(caption.y, 136);
  EXPECT_EQ(caption.c, dim);
  EXPECT_EQ(caption.face, &kit.face(12, faceBold));
}

TEST_F(KitTest, HeadingIsBoldOnTheHeadingLine) {
  kit.heading(dst, "Ready to play", bad);
  const auto heading = all<gfx::TextCommand>().at(0);
  EXPECT_EQ(heading.s, "Ready to play");
  EXPECT_EQ(heading.x, 36);
  // The caller passes no position; heading places the text at (36, 120) itself.
  EXPECT_EQ(heading.y, 120);
  EXPECT_EQ(heading.c, bad);
  EXPECT_EQ(heading.face, &kit.face(24, faceBold));
}

TEST_F(KitTest, BeginClearsTheFrameAndHitAtFindsTheFirstRegion) {
  int clicked = 0;
  kit.begin({-1000, -1000});
  kit.button(dst, 0, 0, 100, 40, "A", false, true, [&] { clicked = 1; });
  kit.button(dst, 50, 0, 100, 40, "B", false, true, [&] { clicked = 2; });
  // Buttons fill nextHits while hitAt searches hits, so the finished frame's regions have to be
  // copied over before begin clears nextHits.
  kit.hits = kit.nextHits;
  kit.begin({0, 0});
  EXPECT_TRUE(kit.nextHits.empty());
  EXPECT_FALSE(kit.hover);
  ASSERT_NE(kit.hitAt({60, 10}), nullptr);
  // x = 60 lies in both A (0 to 100) and B (50 to 150); the region added first wins.
  kit.hitAt({60, 10})->fn();
  EXPECT_EQ(clicked, 1);
  kit.hitAt({120, 10})->fn();
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(kit.hitAt({150, 10}), nullptr);
}

// The scope comes from begin's second argument, and nth counts the earlier regions of the same
// label within the frame, which tells the two "Play a" buttons apart.
TEST_F(KitTest, RegionsCarryTheirButtonsLabelKindScreenAndPlace) {
  kit.begin({-1000, -1000}, 2);
  kit.button(dst, 36, 196, 420, 58, "Play a", true, true, [] {});
  kit.button(dst, 36, 268, 420, 58, "Play a", true, true, [] {});
  kit.button(dst, 614, 196, 250, 42, "Rebuild", false, false, [] {});  // disabled: no region
  kit.button(dst, 614, 250, 250, 42, "Open", false, true, [] {});
  ASSERT_EQ(kit.nextHits.size(), 3u);
  struct Want {
    const char* label;
    bool primary;
    int nth;
  };
  const Want want[] = {{"Play a", true, 0}, {"Play a", true, 1}, {"Open", false, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(kit.nextHits[i].label, want[i].label) << i;
    EXPECT_EQ(kit.nextHits[i].primary, want[i].primary) << i;
    EXPECT_EQ(kit.nextHits[i].nth, want[i].nth) << i;
    EXPECT_EQ(kit.nextHits[i].scope, 2) << i;
  }
}

TEST_F(KitTest, TheFocusRingGoesAroundTheFocusedButtonOnlyWhileShown) {
  kit.k = 2;
  const auto draw = [&](std::optional<Focus> focus, bool ring, bool on = true) {
    // A fresh list per call keeps rings of earlier calls out of the result. Focus and ring are set
    // before the buttons are drawn, since the ring is recorded along with its button.
    dst = gfx::DrawList{1800, 1160};
    kit.focus = std::move(focus);
    kit.ring = ring;
    kit.begin({-1000, -1000}, 1);
    kit.button(dst, 36, 518, 160, 40, "Show details", false, on, [] {});
    kit.button(dst, 704, 518, 160, 40, "Cancel", false, on, [] {});
    return all<gfx::RingCommand>();
  };
  const auto rings = draw(Focus{1, "Cancel", 0}, true);
  ASSERT_EQ(rings.size(), 1u);
  // 2 logical pixels wide, 2 away from the button's edge, in device pixels at k = 2.
  EXPECT_EQ(rings[0], (gfx::RingCommand{(704 - 4) * 2, (518 - 4) * 2, (160 + 8) * 2, (40 + 8) * 2,
                                        (8 + 4) * 2, 2 * 2, accent}));
  EXPECT_TRUE(draw(Focus{1, "Cancel", 0}, false).empty());  // focus kept, ring not shown
  EXPECT_TRUE(draw(Focus{0, "Cancel", 0}, true).empty());   // another screen's button
  EXPECT_TRUE(draw(Focus{1, "Cancel", 1}, true).empty());   // a second "Cancel" is not drawn
  EXPECT_TRUE(draw(std::nullopt, true).empty());
  EXPECT_TRUE(draw(Focus{1, "Cancel", 0}, true, false).empty());  // disabled
}

// On a primary button, whose base is the accent, an accent ring would only show as a thin gap.
TEST_F(KitTest, TheRingAroundAPrimaryButtonIsLightAndItsGapShowsTheBackground) {
  // The scope is 0 because begin is called below without one, and a focus of another scope would
  // get no ring.
  kit.focus = Focus{0, "Build my recomp", 0};
  kit.ring = true;
  kit.begin({-1000, -1000});
  kit.button(dst, 634, 478, 230, 54, "Build my recomp", true, true, [] {});
  const auto rings = all<gfx::RingCommand>();
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].c, ink);
  EXPECT_NE(rings[0].c, accent);
}

// The ring marks what Enter presses; the pointer lights a button only while no ring is shown,
// or the focused button itself.
TEST_F(KitTest, AHoveredButtonIsNotLitWhileTheRingMarksAnother) {
  const auto baseUnderCursor = [&](bool ring, const char* focused) {
    dst = gfx::DrawList{1800, 1160};
    // cursorAt begins the frame with scope 0, matching this focus. "Back" is drawn first into a
    // new list, so the front rectangle is its base colour.
    kit.focus = Focus{0, focused, 0};
    kit.ring = ring;
    cursorAt(100, 530);  // over "Back"
    kit.button(dst, 36, 518, 160, 40, "Back", false, true, [] {});
    kit.button(dst, 664, 518, 200, 40, "Try again", true, true, [] {});
    EXPECT_TRUE(kit.hover);  // still a hand: it can be clicked
    return all<gfx::RectCommand>().front().c;
  };
  EXPECT_EQ(baseUnderCursor(false, "Try again"), lighter(edge, 24));
  EXPECT_EQ(baseUnderCursor(true, "Try again"), edge);
  EXPECT_EQ(baseUnderCursor(true, "Back"), lighter(edge, 24));
}

TEST(Logical, DividesTruncatedDevicePixelsByTheScale) {
  // 100 / 1.5 = 66.67 is truncated to 66, not rounded to 67.
  EXPECT_EQ(logical({100, 100}, 1.5).X, 66);
  EXPECT_EQ(logical({100, 100}, 1.5).Y, 66);
  EXPECT_EQ(logical({899, 3}, 1).X, 899);
}

}  // namespace
}  // namespace recomp::ui
