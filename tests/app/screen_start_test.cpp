// The start screen rendered headless into the canvas, checked by the colours at its
// coordinates at scale 1 and 2, and by the texts and regions it draws.
#include <gtest/gtest.h>

#include "ui/layout.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

// Checks the start screen in two ways. The StartScreen tests run once per display scale, render a
// frame into a canvas and look at pixels through at() and inked(), which take logical coordinates
// and multiply them by the scale. The StartTexts tests run a tick with a draw list and compare the
// text commands' wording, place and colour. Both set the game folder, build folder or manifest on
// `a` first and expect the next frame to follow.
class StartScreen : public test::UiFixture, public ::testing::WithParamInterface<double> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used
  // here.
  StartScreen() { host.scale = GetParam(); }

  // The colour in the middle of logical pixel (x, y).
  static Colour at(const gfx::Canvas& c, double k, double x, double y) {
    // The half aims at the pixel's middle: x 62 at scale 2 reads device column 125, and at scale 1
    // the cast drops the half and gives 62.
    return c.at(static_cast<int>((x + 0.5) * k), static_cast<int>((y + 0.5) * k));
  }
  // Whether some pixel of the logical box differs from `plain`: something is drawn there.
  static bool inked(const gfx::Canvas& c, double k, int x0, int y0, int x1, int y1, Colour plain) {
    // The right and bottom edges are excluded: x from 36 to 300 at scale 2 covers columns 72 to
    // 599. The box must lie wholly on `plain`, because a strip of another background would count
    // as ink.
    for (int y = static_cast<int>(y0 * k); y < static_cast<int>(y1 * k); ++y) {
      for (int x = static_cast<int>(x0 * k); x < static_cast<int>(x1 * k); ++x) {
        if (!(c.at(x, y) == plain)) return true;
      }
    }
    return false;
  }
};

TEST_P(StartScreen, ChromeAndCardsAtTheirPlaces) {
  const double k = GetParam();
  const gfx::Canvas c = render();
  ASSERT_EQ(c.width(), static_cast<int>(ui::windowWidth * k));
  ASSERT_EQ(c.height(), static_cast<int>(ui::windowHeight * k));
  // Rows 91, 92, 95 and 96 are the neighbours on both sides of the two borders, so a shift by one
  // row shows up.
  EXPECT_EQ(at(c, k, 700, 10), ui::headerBand);
  EXPECT_EQ(at(c, k, 700, 91), ui::headerBand);
  EXPECT_EQ(at(c, k, 450, 92), a.accent);  // the strip covers the band's last four rows
  EXPECT_EQ(at(c, k, 450, 95), a.accent);
  EXPECT_EQ(at(c, k, 450, 96), ui::bg);
  EXPECT_EQ(at(c, k, 600, 128), ui::panel);  // the game card
  EXPECT_EQ(at(c, k, 600, 350), ui::panel);  // the build-folder card
  EXPECT_EQ(at(c, k, 20, 200), ui::bg);      // left of the cards
  EXPECT_EQ(at(c, k, 880, 570), ui::bg);
  // For texts it is enough that something is drawn in the box; the glyphs' exact pixels are not
  // fixed here.
  EXPECT_TRUE(inked(c, k, 36, 20, 300, 52, ui::headerBand));  // the title
  EXPECT_TRUE(inked(c, k, 56, 136, 130, 150, ui::panel));     // "YOUR GAME"
  EXPECT_TRUE(inked(c, k, 56, 296, 300, 312, ui::panel));     // the build folder
  EXPECT_TRUE(inked(c, k, 36, 376, 400, 395, ui::bg));        // the notes
  EXPECT_TRUE(inked(c, k, 36, 506, 300, 520, ui::bg));        // the privacy line
}

TEST_P(StartScreen, AFoundGameHasAGreenDotAndAnEnabledBuildButton) {
  const double k = GetParam();
  a.st.Game = makeGame();
  a.found = "The folder you chose before";
  const gfx::Canvas c = render();
  EXPECT_EQ(at(c, k, 62, 167), ui::good);
  EXPECT_EQ(at(c, k, 650, 485), a.accent);
  EXPECT_EQ(at(c, k, 860, 505), a.accent);
  EXPECT_EQ(at(c, k, 633, 505), ui::bg);                   // just left of the button
  EXPECT_TRUE(inked(c, k, 700, 490, 800, 520, a.accent));  // its white label
  // Regions are listed in drawing order, which makes the build button the third, index 2.
  ASSERT_EQ(a.kit.nextHits.size(), 3u);                    // choose folder, change, build
  EXPECT_EQ(a.kit.nextHits[2].r.Min.X, 634);
  EXPECT_EQ(a.kit.nextHits[2].r.Max.Y, 532);
}

// The fixture starts without a game folder. The disabled button is still painted, in the panel's
// colour, but has no region that a press could hit.
TEST_P(StartScreen, AMissingGameHasAWarningDotAndADisabledBuildButton) {
  const double k = GetParam();
  const gfx::Canvas c = render();
  EXPECT_EQ(at(c, k, 62, 167), ui::warn);
  EXPECT_EQ(at(c, k, 650, 485), ui::panel);
  EXPECT_TRUE(inked(c, k, 700, 490, 800, 520, ui::panel));  // the dim label is still there
  ASSERT_EQ(a.kit.nextHits.size(), 2u);                     // the build button adds no region
  EXPECT_EQ(a.kit.nextHits[0].r.Min.X, 674);
  EXPECT_EQ(a.kit.nextHits[1].r.Min.Y, 288);
}

// One of the game's files goes away between two frames while the app's state stays the same. A
// remembered answer from the first frame would keep the dot green and the button enabled.
TEST_P(StartScreen, TheGameFolderIsLookedAtOnEveryFrame) {
  const double k = GetParam();
  a.st.Game = makeGame();
  EXPECT_EQ(at(render(), k, 62, 167), ui::good);
  std::filesystem::remove(tmp.path("game/DATA.pak"));
  const gfx::Canvas c = render();
  EXPECT_EQ(at(c, k, 62, 167), ui::warn);
  EXPECT_EQ(at(c, k, 650, 485), ui::panel);
}

// The names k1 and k2 replace the printed values because GoogleTest accepts only letters, digits
// and underscores in test names.
INSTANTIATE_TEST_SUITE_P(Scales, StartScreen, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "k1" : "k2"; });

using StartTexts = test::UiFixture;

TEST_F(StartTexts, FoundGame) {
  a.st.Game = makeGame();
  a.found = "Found in your Steam library";
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  const auto t = texts(d);
  // Returns a copy of the first text that matches. A miss is recorded as a failure and gives an
  // empty command, so the remaining checks still run.
  const auto find = [&](std::string_view s) {
    for (const auto& x : t) {
      if (x.s == s) return x;
    }
    ADD_FAILURE() << "no text " << s;
    return gfx::TextCommand{};
  };
  EXPECT_EQ(find("Found in your Steam library").x, 76);
  // Searching by the full path also shows that a path which fits is not shortened.
  EXPECT_EQ(find(a.st.Game).y, 190);
  EXPECT_EQ(find("YOUR GAME").y, 136);
  EXPECT_EQ(find("WHERE TO BUILD IT").y, 272);
  EXPECT_EQ(find(a.repoDir()).y, 296);
  EXPECT_EQ(find("The build stays here; your game folder is not changed.").y, 320);
  EXPECT_EQ(find("Choose folder\u2026").c, ui::ink);
  EXPECT_EQ(find("Change\u2026").c, ui::ink);
  EXPECT_EQ(find("A note.").y, 376);
  EXPECT_EQ(find("Nothing from the game is downloaded or shared.").y, 506);
  EXPECT_EQ(find("Build my recomp").c, ui::white);
}

TEST_F(StartTexts, ABuildFolderInTheGameFolderIsSaidAtOnceAndRefusedOnPress) {
  const recomp::test::EnvOverride config{"XDG_CONFIG_HOME",
                                         tmp.mkdir("config")};  // the refusal's log
  a.st.Game = makeGame();
  // The build folder is made below the root, so using the game folder as root puts it inside the
  // game.
  a.st.Root = a.st.Game;
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  bool warned = false;
  for (const auto& t : texts(d)) {
    // The warning has to replace the usual promise on this line, not stand beside it.
    EXPECT_NE(t.s, "The build stays here; your game folder is not changed.");
    if (t.y == 320) {
      warned = true;
      EXPECT_EQ(t.s, "This lies inside your game folder: choose another place to build it.");
      EXPECT_EQ(t.c, ui::warn);
    }
  }
  // Without this the loop would also pass if nothing were drawn at 320.
  EXPECT_TRUE(warned);

  // The build button still answers, with the reason in the message line.
  pointAt(700, 500);
  host.pressed = true;
  ASSERT_TRUE(tick(&d));
  EXPECT_EQ(a.scr, screenStart);
  // Only the start of the message is compared; the advice after the colon may change freely.
  EXPECT_TRUE(a.msg.starts_with("The build folder " + a.repoDir() +
                                " lies inside the game folder " + a.st.Game + ": "))
      << a.msg;
  // The wording was checked in a.msg, so here place and colour suffice.
  bool said = false;
  for (const auto& t : texts(d))
    said = said || (t.y == ui::messageTop && t.c == ui::warn);
  EXPECT_TRUE(said);
}

TEST_F(StartTexts, MissingGameNamesTheFilesUnwrappedAndUnshortened) {
  a.m.Game.Files = {"A_VERY_LONG_EXECUTABLE_NAME.EXE|a_very_long_executable_name.exe",
                    "ANOTHER_DATA_FILE_*.PAK", "THE_THIRD_FILE.DAT"};
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  // Built with the same filesText() as the screen, so the test is about the text staying in one
  // piece, not about how the patterns are worded.
  const std::string detail =
      "Choose the folder it is installed in: the one with " + a.m.filesText() + ".";
  bool status = false, shown = false;
  for (const auto& t : texts(d)) {
    status = status || t.s == "Fixture Game was not found yet";
    if (t.s == detail) {
      shown = true;
      EXPECT_EQ(t.x, 56);
      EXPECT_EQ(t.y, 190);
      EXPECT_EQ(t.c, ui::dim);
    }
  }
  EXPECT_TRUE(status);
  EXPECT_TRUE(shown);
  // Guards the test itself: if the text were short enough to fit, finding it whole would prove
  // nothing.
  EXPECT_GT(a.kit.width(detail, 14, ui::faceRegular), 828);  // runs past the card's edge
}

// Three folder names of 40 characters make the path too wide for its line, so the middle gives way
// to an ellipsis while the end stays readable.
TEST_F(StartTexts, LongPathsAreShortenedInTheMiddle) {
  a.st.Root =
      tmp.mkdir(std::string(40, 'r') + "/" + std::string(40, 's') + "/" + std::string(40, 't'));
  a.st.Game = makeGame();
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  bool shortened = false;
  for (const auto& t : texts(d)) {
    if (t.y == 296) {
      shortened = t.s.find(" \u2026 ") != std::string::npos;
      // Measured with the width function of the kit that draws it, at size 13 in the mono face.
      EXPECT_LE(a.kit.width(t.s, 13, ui::faceMono), 600);
      EXPECT_TRUE(t.s.ends_with("port")) << t.s;  // the folder's own name stays
    }
  }
  EXPECT_TRUE(shortened);
}

TEST_F(StartTexts, NotesByTheSystemsNameElseDefaultElseNothing) {
  struct Case {
    std::map<std::string, std::string> notes;
    std::vector<std::string> want;
  };
  const std::string own{port::osName()};
  // The last case has neither this system's entry nor a default, and still yields one empty line.
  const Case cases[] = {
      {{{own, "Own one."}, {"default", "Default."}}, {"Own one."}},
      {{{"elsewhere", "Not this."}, {"default", "First.\n\nThird."}}, {"First.", "", "Third."}},
      {{{"elsewhere", "Not this."}}, {""}},
  };
  for (const Case& c : cases) {
    a.m.Note = c.notes;
    gfx::DrawList d;
    ASSERT_TRUE(tick(&d));
    std::vector<std::string> lines;
    for (const auto& t : texts(d)) {
      // Picks the notes by their column and rows; the limit of 500 keeps out the privacy line at
      // 506.
      if (t.x == 36 && t.y >= 376 && t.y < 500) {
        // lines.size() is still the index of the current line, so the third is expected at 376 +
        // 44 = 420.
        EXPECT_EQ(t.y, 376 + 22 * static_cast<float>(lines.size()));
        lines.push_back(t.s);
      }
    }
    EXPECT_EQ(lines, c.want);
  }
}

// A note is not cut at the window's lower part. Lines are 22 apart from 376, so passing 548 takes
// at least nine of them, the ninth at 552.
TEST_F(StartTexts, ALongNoteRunsOverTheBottom) {
  std::string note;
  for (int i = 0; i < 200; ++i)
    note += "word" + std::to_string(i) + " ";
  a.m.Note = {{"default", note}};
  gfx::DrawList d;
  ASSERT_TRUE(tick(&d));
  float lowest = 0;
  for (const auto& t : texts(d)) {
    if (t.x == 36 && t.s.starts_with("word")) lowest = std::max(lowest, t.y);
  }
  EXPECT_GT(lowest, 548);
}

}  // namespace
}  // namespace recomp::app
