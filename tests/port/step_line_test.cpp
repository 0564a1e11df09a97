#include "port/step_line.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp::port {
namespace {

TEST(StepLine, ParsesOnlyWholeStepLines) {
  EXPECT_EQ(parseStepLine("[1/2] a b "), (StepLine{1, 2, "a b"}));
  EXPECT_EQ(parseStepLine("\f\r[0/0]\t\n x"), (StepLine{0, 0, "x"}));
  EXPECT_EQ(parseStepLine("[1/99999999999999999999]y"), (StepLine{1, INT64_MAX, "y"}));
  for (const char* no :
       {"", "[1/2]", "[1/2]   ", "[/2] a", "[1/] a", "[1-2] a", "x[1/2] a", "[1/2 a", "[+1/2] a"}) {
    EXPECT_FALSE(parseStepLine(no)) << no;
  }
  // "\v" is not step white space, so it is the text.
  EXPECT_EQ(parseStepLine("[1/2] \v"), (StepLine{1, 2, "\v"}));
}

}  // namespace
}  // namespace recomp::port
