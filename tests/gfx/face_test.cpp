// Text at one size: measuring, where the glyphs land, and the box they stay in.
#include "gfx/face.h"

#include <gtest/gtest.h>

#include "support/faces.h"

namespace recomp::gfx {
namespace {

class FaceTest : public ::testing::Test {
 protected:
  std::vector<FaceSource> srcs = test::faceSources();

  // The box of the pixels that are not transparent; empty when there are none.
  static Box inked(const Canvas& c) {
    Box box;
    for (int y = 0; y < c.height(); ++y) {
      for (int x = 0; x < c.width(); ++x) {
        if (c.at(x, y).a != 0) box = unite(box, {x, y, x + 1, y + 1});
      }
    }
    return box;
  }
};

TEST_F(FaceTest, MeasuresTheWidestLine) {
  const Face face(srcs[0], 20);
  EXPECT_EQ(face.measure(""), 0);
  EXPECT_GT(face.measure("abcd"), face.measure("ab"));
  EXPECT_EQ(face.measure("ab\nabcd\n"), face.measure("abcd"));
  EXPECT_EQ(face.measure("abcd\nab"), face.measure("abcd"));
  // Advances scale with the size.
  const Face twice(srcs[0], 40);
  EXPECT_NEAR(twice.measure("Choose folder"), 2 * face.measure("Choose folder"), 0.1);
}

TEST_F(FaceTest, WidthsStayTheSameWhateverWasMeasuredOrDrawnBefore) {
  // Many throwaway texts (as fitting a line measures), a long text that no cache keeps, and
  // drawing in between: every text keeps the width it had when it was first measured.
  const Face mono(srcs[2], 13);
  const Face face(srcs[0], 17);
  const std::string longText(3000, 'm');
  const std::vector<std::string> texts = {"Choose folder", "W", "\u0416\u00e9\u2026", longText};
  std::vector<double> first, firstMono;
  for (const std::string& t : texts) {
    first.push_back(face.measure(t));
    firstMono.push_back(mono.measure(t));
  }
  EXPECT_DOUBLE_EQ(mono.measure(longText), 3000 * mono.measure("m"));
  Canvas c(200, 40);
  for (int i = 0; i < 5000; ++i) {
    const std::string other = "text " + std::to_string(i);
    (void)face.measure(other);
    if (i % 1000 == 0)
      face.draw(c, texts[static_cast<std::size_t>(i / 1000) % 3], 0, 0, {255, 255, 255, 255},
                c.bounds());
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(face.measure(texts[i]), first[i]) << texts[i].substr(0, 20);
    EXPECT_EQ(mono.measure(texts[i]), firstMono[i]) << texts[i].substr(0, 20);
  }
}

TEST_F(FaceTest, TheMonospacedFaceHasEqualAdvances) {
  const Face mono(srcs[2], 13);
  EXPECT_DOUBLE_EQ(mono.measure("iiii"), mono.measure("WWWW"));
}

TEST_F(FaceTest, TheBaselineLiesOneAscentBelowThePoint) {
  const Face face(srcs[1], 40);
  EXPECT_GT(face.ascent(), 30);
  EXPECT_LT(face.ascent(), 40);
  Canvas c(100, 80);
  face.draw(c, "H", 10, 5, {255, 255, 255, 255}, c.bounds());
  const Box ink = inked(c);
  ASSERT_FALSE(ink.empty());
  // "H" stands on the baseline and reaches its cap height above it.
  EXPECT_NEAR(ink.y1, 5 + face.ascent(), 1.0);
  EXPECT_NEAR(ink.x0, 10 + 3, 3);
}

TEST_F(FaceTest, DrawnPixelsStayInTheInkBox) {
  for (const char* s : {"Hello", "\u00c5gjpy|", "Choose folder\u2026", "a\nbb\nccc", "W"}) {
    for (const float x : {7.0f, 7.25f, 7.6f}) {
      for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(testing::Message() << s << " at " << x << " kind " << kind);
        const Face face(srcs[kind], 23.5);
        Canvas c(200, 80);
        face.draw(c, s, x, 11.3f, {255, 255, 255, 255}, c.bounds());
        const Box ink = inked(c);
        const Box box = face.inkBox(s, x, 11.3f);
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(unite(box, ink), box);
      }
    }
  }
}

TEST_F(FaceTest, LinesAreDrawnOverEachOther) {
  const Face face(srcs[0], 18);
  Canvas both(120, 40), apart(120, 40);
  face.draw(both, "ab\ncd", 3, 4, {255, 255, 255, 255}, both.bounds());
  face.draw(apart, "ab", 3, 4, {255, 255, 255, 255}, apart.bounds());
  face.draw(apart, "cd", 3, 4, {255, 255, 255, 255}, apart.bounds());
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(both.at(x, y), apart.at(x, y)) << x << "," << y;
  }
}

TEST_F(FaceTest, DrawingRespectsTheClip) {
  const Face face(srcs[0], 30);
  Canvas c(200, 60);
  face.draw(c, "Clipped text", 5, 5, {255, 255, 255, 255}, {40, 0, 80, 60});
  const Box ink = inked(c);
  EXPECT_GE(ink.x0, 40);
  EXPECT_LE(ink.x1, 80);
}

}  // namespace
}  // namespace recomp::gfx
