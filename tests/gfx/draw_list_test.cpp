// Changed boxes: repainting only where two frames' commands differ gives the same picture as
// painting the new frame whole.
#include "gfx/draw_list.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/faces.h"

namespace recomp::gfx {
namespace {

constexpr Colour bg{16, 19, 26, 255};
constexpr Colour panel{26, 31, 43, 255};
constexpr Colour accent{47, 127, 208, 255};
constexpr Colour ink{232, 234, 240, 255};

class DrawListTest : public ::testing::Test {
 protected:
  std::vector<FaceSource> srcs = test::faceSources();
  Face regular{srcs[0], 15};
  Face bold{srcs[1], 28};

  // A frame like a screen: background, a band, a card, a dot, a button and some text.
  DrawList frame(const std::function<void(DrawList&)>& change = {}, Colour button = accent) const {
    DrawList d(400, 300);
    d.fill(bg);
    d.rect(0, 0, 400, 96, {11, 14, 20, 255});
    d.rect(0, 92, 400, 4, accent);
    d.text(bold, "Title", 36, 20, ink);
    d.rect(46, 120, 308, 100, panel);
    d.circle(62, 167, 5, {76, 195, 138, 255});
    d.text(regular, "The folder you chose before", 76, 156, ink);
    d.rect(200.5f, 240.25f, 150, 40, button);
    d.text(regular, "Build", 250, 250, {255, 255, 255, 255});
    if (change) change(d);
    return d;
  }

  static void expectSamePixels(const Canvas& a, const Canvas& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        ASSERT_EQ(a.at(x, y), b.at(x, y)) << "at " << x << "," << y;
      }
    }
  }
};

TEST_F(DrawListTest, TheSameCommandsChangeNothing) {
  EXPECT_TRUE(changedBoxes(frame(), frame()).empty());
}

TEST_F(DrawListTest, AChangedCommandChangesOnlyItsOwnBox) {
  // The button, lit up: a new colour for the same rectangle.
  const auto boxes = changedBoxes(frame(), frame({}, {71, 151, 232, 255}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (Box{199, 239, 352, 282}));
}

TEST_F(DrawListTest, ADifferentSizeRepaintsEverything) {
  DrawList a(10, 10), b(20, 10);
  EXPECT_EQ(changedBoxes(a, b), std::vector<Box>{b.bounds()});
}

TEST_F(DrawListTest, RepaintingChangedBoxesMatchesAFullPaint) {
  const std::function<void(DrawList&)> changes[] = {
      [](DrawList&) {},
      [this](DrawList& d) {
        d.text(regular, "A message line", 36, 260, {229, 180, 80, 255});
      },
      [](DrawList& d) { d.circle(390, 290, 30, accent); },
      [](DrawList& d) {
        d.rect(-20, -20, 60, 60, {255, 0, 0, 128});
      },
      [this](DrawList& d) { d.text(bold, "Over the band", 120, 60, ink); },
      [](DrawList& d) { d.ring(196.5f, 236.25f, 158, 48, 12, 2, accent); },  // the focus ring
      [](DrawList& d) {
        d.fill({0, 0, 0, 0});
      },
      [](DrawList&) {},
  };
  Canvas incremental(400, 300);
  DrawList shown = frame();
  rasterise(shown, incremental, incremental.bounds());
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    DrawList next = frame(changes[i]);
    for (const Box& b : changedBoxes(shown, next))
      rasterise(next, incremental, b);
    Canvas whole(400, 300);
    rasterise(next, whole, whole.bounds());
    expectSamePixels(incremental, whole);
    shown = std::move(next);
  }
}

TEST_F(DrawListTest, ManyScatteredChangesAreMergedIntoFewBoxes) {
  DrawList before(1000, 1000), after(1000, 1000);
  for (int i = 0; i < 30; ++i) {
    const float at = static_cast<float>(i) * 33;
    before.rect(at, at, 5, 5, panel);
    after.rect(at, at, 5, 5, accent);
  }
  const auto boxes = changedBoxes(before, after);
  EXPECT_LE(boxes.size(), 8u);
  for (int i = 0; i < 30; ++i) {
    const Box r{i * 33, i * 33, i * 33 + 5, i * 33 + 5};
    bool covered = false;
    for (const Box& b : boxes)
      covered = covered || unite(b, r) == b;
    EXPECT_TRUE(covered) << i;
  }
}

// Console lines scrolling in a panel, as the progress screen draws them: the lists keep their
// length, so only the lines that differ are repainted, the panel's edges and everything else
// not, and the result is the whole frame's.
TEST_F(DrawListTest, ScrollingLinesInAPanelRepaintOnlyTheLines) {
  const auto console = [this](int first, float highlight) {
    return frame([=, this](DrawList& d) {
      d.rect(highlight, 100, 30, 8, accent);
      d.rect(10, 110, 380, 180, panel);
      for (int i = 0; i < 8; ++i) {
        d.text(regular, "line " + std::to_string(first + i), 20,
               115 + 20.0f * static_cast<float>(i), ink);
      }
    });
  };
  Canvas incremental(400, 300);
  DrawList shown = console(0, 10);
  rasterise(shown, incremental, incremental.bounds());
  for (int step = 1; step < 4; ++step) {
    DrawList next = console(step * 3, 10.0f + static_cast<float>(step));
    const auto boxes = changedBoxes(shown, next);
    for (const Box& b : boxes) {
      EXPECT_FALSE(b.x0 <= 10 && b.x1 >= 390) << "the whole panel was repainted";
      rasterise(next, incremental, b);
    }
    Canvas whole(400, 300);
    rasterise(next, whole, whole.bounds());
    expectSamePixels(incremental, whole);
    shown = std::move(next);
  }
}

// Every command painted in order over a transparent image, nothing skipped.
Canvas naive(const DrawList& list) {
  Canvas c(list.width(), list.height());
  for (const Command& command : list.commands()) {
    if (const auto* f = std::get_if<FillCommand>(&command)) c.fill(f->c, c.bounds());
    if (const auto* r = std::get_if<RectCommand>(&command)) {
      c.fillRect(r->x, r->y, r->w, r->h, r->c, c.bounds());
    }
    if (const auto* o = std::get_if<CircleCommand>(&command)) {
      c.fillCircle(o->cx, o->cy, o->r, o->c, c.bounds());
    }
    if (const auto* r = std::get_if<RingCommand>(&command)) {
      c.fillRing(r->x, r->y, r->w, r->h, r->r, r->t, r->c, c.bounds());
    }
    if (const auto* t = std::get_if<TextCommand>(&command)) {
      t->face->draw(c, t->s, t->x, t->y, t->c, c.bounds());
    }
  }
  return c;
}

TEST_F(DrawListTest, PaintingInOrderWithoutShortcutsGivesTheSamePicture) {
  DrawList d(300, 200);
  d.rect(5, 5, 50, 50, {255, 0, 0, 128});  // before any fill: overwritten
  d.fill(bg);
  d.rect(0, 0, 300, 48.5f, {11, 14, 20, 255});  // a band over the fill
  d.rect(0, 46.25f, 300, 4, accent);            // a strip over the band's last rows
  // A rounded rectangle at fractional places: two overlapping rectangles, four corners.
  d.rect(30.4f, 60.3f, 200.2f, 80.6f, panel);
  d.rect(20.4f, 70.3f, 220.2f, 60.6f, panel);
  for (const auto& [cx, cy] : {std::pair{30.4f, 70.3f}, std::pair{230.6f, 70.3f},
                               std::pair{30.4f, 130.9f}, std::pair{230.6f, 130.9f}}) {
    d.circle(cx, cy, 10, panel);
  }
  d.text(regular, "Under a box", 40, 80, ink);
  d.rect(60.5f, 85.5f, 40, 10, accent);            // opaque, over part of the text
  d.rect(100, 100, 80, 30, {255, 255, 255, 100});  // translucent: hides nothing
  d.rect(110, 105, 20, 10, accent);
  d.text(bold, "Top", 150, 150, ink);
  d.rect(150, 150, -20, -20, accent);                  // negative sizes
  d.ring(16.4f, 56.3f, 228.2f, 88.6f, 14, 2, accent);  // around the rounded rectangle
  Canvas fast(300, 200);
  rasterise(d, fast, fast.bounds());
  expectSamePixels(fast, naive(d));
}

TEST_F(DrawListTest, RasterisingStartsFromTransparent) {
  Canvas c(4, 4);
  c.fill({255, 255, 255, 255}, c.bounds());
  rasterise(DrawList(4, 4), c, {0, 0, 2, 4});
  EXPECT_EQ(c.at(1, 1), (Colour{0, 0, 0, 0}));
  EXPECT_EQ(c.at(2, 1), (Colour{255, 255, 255, 255}));
}

}  // namespace
}  // namespace recomp::gfx
