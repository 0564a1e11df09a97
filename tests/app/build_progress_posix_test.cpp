// What a real build shows between its last source and the setup's first step line: the label
// says the setup is starting, with the bar at the end of the sources' share, and the first step
// line takes over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "build_run_fixture.h"
#include "port/progress.h"

namespace recomp::app {
namespace {

using BuildProgress = test::BuildRunFixture;

TEST_F(BuildProgress, TheSetupIsSaidToStartUntilItsFirstStepLine) {
  // The setup waits at a pipe of the test's before its first step line and at another after
  // it: with one pipe, the setup's second read could meet the first writer before it closes,
  // take its end as its own and leave the test's second writer waiting for ever.
  const std::string before = tmp.path("before"), after = tmp.path("after");
  ASSERT_EQ(::mkfifo(before.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(after.c_str(), 0600), 0);
  serveSetup("echo waiting\nread x < '" + before +
             "'\necho '[1/4] Making'\necho stepped\nread x < '" + after + "'\n");
  const auto shown = [this] {
    std::lock_guard lock{a.mu};
    return std::make_pair(
        a.transcript.stepText,
        port::progressFraction({a.sourceCount, a.sourceNumber, a.fetchShare, a.setupStarted},
                               a.transcript.step, a.transcript.steps));
  };
  const auto letGo = [&](const std::string& gate) {
    const int fd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);  // once the setup reads it
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
  };

  a.build();
  ASSERT_TRUE(waitForOutput("waiting"));
  EXPECT_EQ(shown(), std::make_pair(std::string{"Starting the setup\u2026"}, 0.1));
  letGo(before);
  ASSERT_TRUE(waitForOutput("stepped"));
  EXPECT_EQ(shown(), std::make_pair(std::string{"Making"}, 0.1));
  letGo(after);
  a.waitForBuild();
}

}  // namespace
}  // namespace recomp::app
