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

// The pixels of `s` drawn at size 32.
Canvas drawing(const Face& face, std::string_view s) {
  Canvas c(320, 60);
  face.draw(c, s, 4, 6, {255, 255, 255, 255}, c.bounds());
  return c;
}

bool samePixels(const Canvas& a, const Canvas& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.at(x, y) != b.at(x, y)) return false;
    }
  }
  return true;
}

// Scripts that the embedded faces lack (they have Latin, Greek, Cyrillic and Hebrew).
const std::vector<std::pair<std::string, std::string>> otherScripts = {
    {"Japanese", "\u65e5\u672c\u8a9e"},
    {"Hangul", "\ud55c\uad6d\uc5b4"},
    {"Arabic", "\u0645\u0631\u062d\u0628\u0627"},
    {"Thai", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35"},
    {"Devanagari", "\u0928\u092e\u0938\u094d\u0924\u0947"},
};

TEST_F(FaceTest, WhatTheFacesLackIsDrawnFromTheSystemsFaces) {
  FontFallback fallback;
  for (int kind = 0; kind < 3; ++kind) {
    const auto style = static_cast<FaceStyle>(kind);
    const Face boxes(srcs[kind], 32), face(srcs[kind], 32, &fallback, style);
    // Boxes draw every character alike; real glyphs tell these two apart.
    EXPECT_TRUE(
        samePixels(drawing(boxes, "/\u65e5\u672c\u8a9e/"), drawing(boxes, "/\u672c\u65e5\u8a9e/")));
    EXPECT_FALSE(
        samePixels(drawing(face, "/\u65e5\u672c\u8a9e/"), drawing(face, "/\u672c\u65e5\u8a9e/")))
        << "kind " << kind;
    for (const auto& [script, text] : otherScripts) {
      SCOPED_TRACE(testing::Message() << script << ", kind " << kind);
      EXPECT_FALSE(samePixels(drawing(boxes, text), drawing(face, text)));
      EXPECT_NE(boxes.measure(text), face.measure(text));
      // What is drawn stays in the box that the frame's comparison relies on.
      const Box ink = inked(drawing(face, text));
      EXPECT_EQ(unite(face.inkBox(text, 4, 6), ink), face.inkBox(text, 4, 6));
      // Measuring sees the glyphs that are drawn: the ink ends where the advance does.
      EXPECT_NEAR(ink.x1, 4 + face.measure(text), 0.25 * face.size());
    }
  }
}

TEST_F(FaceTest, FallbackFacesAreShapedAndRightToLeftTextReadsFromTheRight) {
  FontFallback fallback;
  const Face face(srcs[0], 32, &fallback);
  // Arabic letters joined: a word is narrower than its letters standing alone.
  const std::string beh = "\u0628", seen = "\u0633";
  EXPECT_LT(face.measure(beh + seen + beh),
            face.measure(beh) + face.measure(seen) + face.measure(beh));
  // A Devanagari conjunct takes less room than its parts.
  EXPECT_LT(face.measure("\u0915\u094d\u0937"), face.measure("\u0915") + face.measure("\u0937"));
  // Hebrew (the embedded faces have it): the first letter stands rightmost.
  const std::string alef = "\u05d0", bet = "\u05d1";
  Canvas word = drawing(face, alef + bet), apart(320, 60);
  face.draw(apart, bet, 4, 6, {255, 255, 255, 255}, apart.bounds());
  face.draw(apart, alef, 4 + static_cast<float>(face.measure(bet)), 6, {255, 255, 255, 255},
            apart.bounds());
  EXPECT_TRUE(samePixels(word, apart));
}

TEST_F(FaceTest, ACodePointThatNoFaceHasIsTheBox) {
  FontFallback fallback;
  const Face boxes(srcs[0], 32), face(srcs[0], 32, &fallback);
  const std::string unassigned = "a\U00050000b";
  EXPECT_TRUE(samePixels(drawing(boxes, unassigned), drawing(face, unassigned)));
  EXPECT_EQ(boxes.measure(unassigned), face.measure(unassigned));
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
