/*
 * Checks the small text file that keeps how long the steps of a build took: a header line, then
 * one line of whole milliseconds per step. The encoder clamps times and gives up on too many
 * steps, so that its output stays within what the decoder accepts. The decoder takes a file whole
 * or not at all: one bad line makes the result empty.
 */
#include "port/step_times.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recomp::port {
namespace {

using std::chrono::milliseconds;

std::string file(std::string_view body) {
  return std::string{stepTimesHeader} + "\n" + std::string{body};
}

TEST(StepTimes, WritesOneLineOfMillisecondsPerStepAndReadsThemBack) {
  const std::vector<milliseconds> times{milliseconds{1500}, milliseconds{0},
                                        milliseconds{2'400'000}};
  const std::string bytes = encodeStepTimes(times);
  EXPECT_EQ(bytes, file("1500\n0\n2400000\n"));
  EXPECT_EQ(decodeStepTimes(bytes), times);

  // The largest record there can be has to fit the file limit, or the reader could refuse what the
  // writer made.
  const std::vector<milliseconds> most(maxTimedSteps, maxStepTime);
  const std::string largest = encodeStepTimes(most);
  EXPECT_LE(largest.size(), maxStepTimesFile);
  EXPECT_EQ(decodeStepTimes(largest), most);
}

TEST(StepTimes, OutOfBoundsTimesAreClampedAndTooManyStepsKeepNothing) {
  // One time lies below the range and one just above it: -5 becomes 0, and the other falls back to
  // the maximum.
  const std::vector<milliseconds> odd{milliseconds{-5}, maxStepTime + milliseconds{1}};
  EXPECT_EQ(decodeStepTimes(encodeStepTimes(odd)),
            (std::vector<milliseconds>{milliseconds{0}, maxStepTime}));
  EXPECT_EQ(encodeStepTimes(std::vector<milliseconds>(maxTimedSteps + 1)), "");
  // No steps: the header alone, read as none, so an older record does not linger.
  EXPECT_TRUE(decodeStepTimes(encodeStepTimes({})).empty());
}

TEST(StepTimes, DamagedOrForeignFilesReadAsNone) {
  std::string tooMany = file("");
  // The <= adds one line more than maxTimedSteps.
  for (std::size_t i = 0; i <= maxTimedSteps; ++i)
    tooMany += "1\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The zero-byte case gives its length, 3, because a plain literal would end at the zero. In the
  // last case the body alone fills the limit, so the header takes the file over it.
  const Case cases[] = {
      {"empty", ""},
      {"the header alone without its line feed", std::string{stepTimesHeader}},
      {"another header", "recomp step times 2\n100\n"},
      {"a header run on", file("").insert(stepTimesHeader.size(), "x")},
      {"the state file", "{\n  \"root\": \"/home/a/recomp\"\n}"},
      {"cut short", file("100\n20")},
      {"an empty line", file("100\n\n200\n")},
      {"a sign", file("-100\n")},
      {"a space", file(" 100\n")},
      {"a carriage return", file("100\r\n")},
      {"eleven digits", file("12345678901\n")},
      {"a zero byte", file(std::string{"1\0\n", 3})},
      {"more steps than are kept", tooMany},
      {"larger than a file may be", file(std::string(maxStepTimesFile, '\n'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(decodeStepTimes(c.bytes).empty());
  }
}

TEST(StepTimes, TheFileLiesBesideTheStateFileUnderANameNoStateFileHas) {
  EXPECT_EQ(stepTimesPath("/home/a/.config/forgeway/port.json"),
            "/home/a/.config/forgeway/port-steps.txt");
  EXPECT_EQ(stepTimesPath(R"(C:\Users\a\forgeway\port.json)"),
            R"(C:\Users\a\forgeway\port-steps.txt)");
  // Without an extension to replace, the suffix goes at the end.
  EXPECT_EQ(stepTimesPath("state"), "state-steps.txt");
}

}  // namespace
}  // namespace recomp::port
