// Shapes and blending of the software canvas.
#include "gfx/canvas.h"

#include <gtest/gtest.h>

#include <array>

namespace recomp::gfx {
namespace {

constexpr Colour black{0, 0, 0, 255};
constexpr Colour white{255, 255, 255, 255};

// The default tolerance of 1 allows for rounding to 8 bits; callers pass 0 where a pixel must be
// exact.
void expectNear(Colour got, Colour want, int tolerance = 1) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
  EXPECT_NEAR(got.a, want.a, tolerance);
}

TEST(Canvas, RectangleEdgesGetTheirShareOfThePixel) {
  Canvas c(5, 3);
  c.fill(black, c.bounds());
  // The rectangle spans x 0.5 to 2.5 and y 0.75 to 2.25.
  c.fillRect(0.5f, 0.75f, 2.0f, 1.5f, white, c.bounds());
  // Columns: 0 half covered, 1 whole, 2 half, 3 none. Rows: 0 a quarter, 1 whole, 2 a quarter.
  expectNear(c.at(0, 1), {128, 128, 128, 255});
  expectNear(c.at(1, 1), white, 0);
  expectNear(c.at(2, 1), {128, 128, 128, 255});
  expectNear(c.at(3, 1), black, 0);
  expectNear(c.at(1, 0), {64, 64, 64, 255});
  // A corner multiplies both shares: 0.5 * 0.25 * 255 is about 32.
  expectNear(c.at(0, 2), {32, 32, 32, 255});
}

TEST(Canvas, NegativeSizesExtendLeftAndUp) {
  Canvas a(8, 8), b(8, 8);
  // From 6.5 back by 4 and from 5.25 up by 3 is the rectangle at (2.5, 2.25) that b draws.
  a.fillRect(6.5f, 5.25f, -4.0f, -3.0f, white, a.bounds());
  b.fillRect(2.5f, 2.25f, 4.0f, 3.0f, white, b.bounds());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
  }
}

TEST(Canvas, SourceOverWithStraightAlpha) {
  Canvas c(2, 1);
  const Colour half{200, 100, 50, 128};
  c.fillRect(0, 0, 1, 1, half, c.bounds());  // over transparent: the colour itself
  expectNear(c.at(0, 0), half, 0);
  c.fillRect(0, 0, 1, 1, half, c.bounds());  // alpha adds up, the colour stays
  // The second layer adds its alpha to what shows through: 128 + 128 * 127 / 255 is about 192.
  expectNear(c.at(0, 0), {200, 100, 50, 192});
  c.fill({0, 0, 255, 255}, {1, 0, 2, 1});
  // Red at 128/255 over opaque blue leaves 127/255 of the blue.
  c.fillRect(1, 0, 1, 1, {255, 0, 0, 128}, c.bounds());
  expectNear(c.at(1, 0), {128, 0, 127, 255});
}

TEST(Canvas, CircleIsSolidInsideAndSmoothAtTheEdge) {
  Canvas c(20, 20);
  c.fill(black, c.bounds());
  c.fillCircle(10, 10, 5, white, c.bounds());
  expectNear(c.at(10, 10), white, 0);
  expectNear(c.at(7, 10), white, 0);
  expectNear(c.at(0, 0), black, 0);
  expectNear(c.at(15, 15), black, 0);
  // Coverage follows the distance of the pixel's centre from the circle.
  const Colour inner = c.at(14, 9);  // centre (14.5, 9.5): 4.53 from the middle
  // A linear ramp one pixel wide around the radius would give 5.5 - 4.53 = 0.97, about 248. The
  // bounds here and for the rim, about 90 by the same sum, leave room for other smooth ramps.
  EXPECT_GT(inner.r, 200);
  EXPECT_LT(inner.r, 255);
  const Colour rim = c.at(14, 12);  // centre (14.5, 12.5): 5.15
  EXPECT_GT(rim.r, 60);
  EXPECT_LT(rim.r, 128);
  expectNear(c.at(15, 10), black, 0);  // centre (15.5, 10.5): 5.52, outside
}

TEST(Canvas, RingIsABandInsideTheRoundedEdge) {
  Canvas c(40, 30);
  c.fill(black, c.bounds());
  c.fillRing(5, 5, 30, 20, 6, 2, white, c.bounds());
  // Straight edges: the two pixels inside the edge, nothing on either side of them.
  for (const int x : {5, 6, 33, 34})
    expectNear(c.at(x, 15), white, 0);
  for (const int x : {4, 7, 32, 35})
    expectNear(c.at(x, 15), black, 0);
  for (const int y : {5, 6, 23, 24})
    expectNear(c.at(20, y), white, 0);
  for (const int y : {4, 7, 22, 25})
    expectNear(c.at(20, y), black, 0);
  // Corners follow the radius: the box's own corner stays clear, the band bends inwards.
  expectNear(c.at(5, 5), black, 0);
  expectNear(c.at(7, 7), white, 0);  // centre 4.95 from the corner's centre (11, 11)
  const Colour rim = c.at(6, 6);     // centre 6.36 from it: a sliver of the outer edge
  EXPECT_GT(rim.r, 0);
  EXPECT_LT(rim.r, 128);
  // Inside the band nothing is touched (the band's inner corners have radius 4).
  for (int y = 9; y < 21; ++y) {
    for (int x = 9; x < 31; ++x)
      EXPECT_EQ(c.at(x, y), black) << x << "," << y;
  }
}

TEST(Canvas, ARingPaintedInPiecesIsTheWholeRing) {
  Canvas whole(60, 40), pieces(60, 40);
  whole.fillRing(3.5f, 2.25f, 50.5f, 33, 12, 2.5f, white, whole.bounds());
  for (int y = 0; y < 40; y += 7) {
    for (int x = 0; x < 60; x += 9)
      pieces.fillRing(3.5f, 2.25f, 50.5f, 33, 12, 2.5f, white, {x, y, x + 9, y + 7});
  }
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(pieces.at(x, y), whole.at(x, y)) << x << "," << y;
  }
}

TEST(Canvas, NothingIsDrawnOutsideTheClip) {
  Canvas c(10, 10);
  const Box clip{2, 3, 6, 7};
  c.fillRect(-5, -5, 20, 20, white, clip);
  c.fillCircle(5, 5, 8, white, clip);
  c.fillRing(-2, -2, 14, 14, 3, 9, white, clip);
  std::array<std::uint8_t, 100> mask;
  mask.fill(255);
  c.blitMask(mask.data(), 10, 10, 10, 0, 0, white, clip);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
      EXPECT_EQ(c.at(x, y), (inside ? white : Colour{0, 0, 0, 0})) << x << "," << y;
    }
  }
}

TEST(Canvas, MaskCoverageScalesTheColoursAlpha) {
  Canvas c(3, 1);
  c.fill(black, c.bounds());
  const std::uint8_t mask[3] = {0, 128, 255};
  c.blitMask(mask, 3, 1, 3, 0, 0, {255, 255, 255, 128}, c.bounds());
  expectNear(c.at(0, 0), black, 0);
  // Mask and colour alpha multiply: 128/255 * 128/255 is about a quarter, so black rises to 64.
  expectNear(c.at(1, 0), {64, 64, 64, 255});
  expectNear(c.at(2, 0), {128, 128, 128, 255});
}

TEST(Canvas, ReadingOutsideGivesTransparent) {
  Canvas c(2, 2);
  c.fill(white, c.bounds());
  EXPECT_EQ(c.at(-1, 0), (Colour{0, 0, 0, 0}));
  // Column 2 is the first one past the right edge.
  EXPECT_EQ(c.at(2, 1), (Colour{0, 0, 0, 0}));
}

}  // namespace
}  // namespace recomp::gfx
