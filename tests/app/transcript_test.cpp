/*
 * Feeds raw console output to App::out and checks the three things it yields: the transcript
 * lines, the current step, and the bytes of the log file. Text collects in the last, open line
 * until an LF finishes it; a CR starts that line over, and a finished line is then tried as a step
 * line. parseStepLine, which does that parsing, is also tested on its own.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/step_line.h"
#include "support/temp_dir.h"

namespace recomp::app {
namespace {

// The defaults mean that no step line was recognised: the counters stay 0 and stepText keeps the
// "before" that the loop puts there.
struct Expect {
  std::deque<std::string> lines;
  std::int64_t step = 0, steps = 0;
  std::string stepText = "before";
};

TEST(Transcript, SplitsOverwritesExpandsAndPicksStepLines) {
  struct Case {
    const char* name;
    std::vector<std::string> calls;
    Expect want;
  };
  // The "" that ends most expected lists is the new open line after an LF.
  const Case cases[] = {
      {"tab", {"a\tb\n"}, {{"a    b", ""}}},
      {"progress", {"50%\r75%\r100%\n"}, {{"100%", ""}}},
      {"step with spaces",
       {"  [2/9]  Installing tools  \n"},
       {{"  [2/9]  Installing tools  ", ""}, 2, 9, "Installing tools"}},
      {"no text after the bracket", {"[2/9]\n"}, {{"[2/9]", ""}}},
      {"text right after the bracket", {"[2/9]x\n"}, {{"[2/9]x", ""}, 2, 9, "x"}},
      {"not a number", {"[a/9] x\n"}, {{"[a/9] x", ""}}},
      {"step above the count", {"[3/2] x\n"}, {{"[3/2] x", ""}, 3, 2, "x"}},
      {"saturating", {"[99999999999999999999/1] big\n"},
       {{"[99999999999999999999/1] big", ""}, INT64_MAX, 1, "big"}},
      {"takes effect at its LF", {"[4/9] Building", " now\n"},
       {{"[4/9] Building now", ""}, 4, 9, "Building now"}},
      {"not before", {"[4/9] Building"}, {{"[4/9] Building"}}},
      {"the newest step wins", {"[1/3] a\n[2/3] b\nplain\n"},
       {{"[1/3] a", "[2/3] b", "plain", ""}, 2, 3, "b"}},
      {"invalid byte", {"a\xff" "b\n"}, {{"a\xef\xbf\xbd" "b", ""}}},
      {"cut sequence across calls", {"\xc3", "\xa9\n"}, {{"\xef\xbf\xbd\xef\xbf\xbd", ""}}},
      {"empty", {""}, {{""}}},
      {"control bytes stay", {"a\x1b" "b\x07\n"}, {{"a\x1b" "b\x07", ""}}},
      {"CR LF", {"line\r\n"}, {{"", ""}}},
      {"step line with inner CR", {"junk\r[5/6] go\n"}, {{"[5/6] go", ""}, 5, 6, "go"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App a;
    a.stepText = "before";
    // The pieces go in as separate calls, so state kept between calls is tested too.
    for (const auto& s : c.calls) a.out(s, nullptr);
    EXPECT_EQ(a.lines, c.want.lines);
    EXPECT_EQ(a.step, c.want.step);
    EXPECT_EQ(a.steps, c.want.steps);
    EXPECT_EQ(a.stepText, c.want.stepText);
  }
}

TEST(Transcript, KeepsTheNewest5000Lines) {
  App a;
  // 5000 LFs finish 5000 empty lines and open one more, 5001 in all, so the oldest must go.
  a.out(std::string(5000, '\n'), nullptr);
  EXPECT_EQ(a.lines.size(), 5000u);
  a.out("x\n", nullptr);
  a.out("open", nullptr);
  ASSERT_EQ(a.lines.size(), 5000u);
  EXPECT_EQ(a.lines[a.lines.size() - 2], "x");
  EXPECT_EQ(a.lines.back(), "open");
}

TEST(Transcript, TheLogGetsTheBytesWithCrAsLf) {
  test::TempDir tmp;
  auto logf = sys::File::create(tmp.path("build.log"), 0666);
  ASSERT_TRUE(logf) << logf.error().message();
  App a;
  // The log keeps the progress steps that the transcript overwrites, and the raw 0xff that the
  // transcript replaces with U+FFFD.
  a.out("50%\r75%\r100%\n", &*logf);
  a.out("bad \xff byte\n", &*logf);
  ASSERT_TRUE(logf->close());
  EXPECT_EQ(test::readAll(tmp.path("build.log")), "50%\n75%\n100%\nbad \xff byte\n");
  EXPECT_EQ(a.lines[1], "bad \xef\xbf\xbd byte");
}

TEST(StepLine, ParsesOnlyWholeStepLines) {
  EXPECT_EQ(parseStepLine("[1/2] a b "), (StepLine{1, 2, "a b"}));
  // White space before the bracket is skipped, and 0 of 0 is accepted.
  EXPECT_EQ(parseStepLine("\f\r[0/0]\t\n x"), (StepLine{0, 0, "x"}));
  EXPECT_EQ(parseStepLine("[1/99999999999999999999]y"), (StepLine{1, INT64_MAX, "y"}));
  for (const char* no : {"", "[1/2]", "[1/2]   ", "[/2] a", "[1/] a", "[1-2] a", "x[1/2] a",
                         "[1/2 a", "[+1/2] a"}) {
    EXPECT_FALSE(parseStepLine(no)) << no;
  }
  // "\v" is not step white space, so it is the text.
  EXPECT_EQ(parseStepLine("[1/2] \v"), (StepLine{1, 2, "\v"}));
}

}  // namespace
}  // namespace recomp::app
