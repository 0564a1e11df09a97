// A successful build on Windows keeps its step times beside the state file (the estimate they
// give is tested with the POSIX build's gated setup).
#include <gtest/gtest.h>

#include "build_run_fixture.h"
#include "port/step_times.h"
#include "support/console_windows.h"

namespace recomp::app {
namespace {

class BuildStepTimes : public test::BuildRunFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(recomp::test::childConsoleOutputArrives()) << "no console of our own under Wine";
    BuildRunFixture::SetUp();
  }
};

TEST_F(BuildStepTimes, ASuccessfulBuildKeepsOneTimePerStep) {
  serveSetup(
      "@echo off\r\necho [1/3] One\r\necho [2/3] Two\r\necho [3/3] Three\r\n"
      ">play-fixture.cmd echo @exit /b 0\r\n");
  runToEnd();
  ASSERT_EQ(a.scr, screenDone) << transcript();
  EXPECT_EQ(port::decodeStepTimes(test::readAll(port::stepTimesPath(a.stPath))).size(), 3u);
}

}  // namespace
}  // namespace recomp::app
