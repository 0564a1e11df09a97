/*
 * Runs real child processes on Windows, mostly through cmd.exe, and checks exit codes, captured
 * output, the working folder, the environment block and raw command lines. The helper cmd()
 * captures the output and hides the window; tests of starting and waiting call Process::start
 * themselves. Expected texts end in CR LF because cmd writes them so and the capture does not
 * convert line ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "sys/env.h"
#include "sys/process.h"

namespace recomp::sys {
namespace {

// Both parameters are copies, so the caller's options stay as they were. "/c" goes in front to
// make cmd run the rest and exit; without it the shell would stay open and the wait would not end
// as intended.
Result<ProcessExit> cmd(std::vector<std::string> args, ProcessOptions options = {}) {
  options.captureOutput = true;
  options.hidden = true;
  args.insert(args.begin(), "/c");
  return runProcess("cmd", args, options);
}

TEST(Process, ExitCodeAndOutput) {
  auto done = cmd({"exit", "7"});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->code, 7);

  auto echoed = cmd({"echo", "hi"});
  ASSERT_TRUE(echoed) << echoed.error().message();
  EXPECT_EQ(echoed->code, 0);
  EXPECT_EQ(echoed->output, "hi\r\n");
}

TEST(Process, RunsInTheWorkingFolder) {
  test::TempDir tmp;
  ProcessOptions options;
  options.dir = tmp.mkdir("work dir");
  // Without an argument, "cd" prints the current folder. It must match the path given, including
  // the space.
  auto done = cmd({"cd"}, options);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->output, options.dir + "\r\n");
}

TEST(Process, EnvironmentAdditionsReplaceVariablesWhateverTheirCase) {
  // Set in the test's own process, from which the child's environment is inherited.
  ASSERT_TRUE(setEnv("RECOMP_PROCESS_A", "old"));
  ProcessOptions options;
  options.env = {{"recomp_process_a", "new value"}, {"RECOMP_PROCESS_B", "b"}};
  // "set" with a prefix prints every variable whose name begins with it, in any case. A leftover
  // "old" entry would add a third line. The replaced variable appears under the new spelling, not
  // the inherited one.
  auto done = cmd({"set", "RECOMP_PROCESS_"}, options);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->output, "recomp_process_a=new value\r\nRECOMP_PROCESS_B=b\r\n");
}

TEST(Process, TakesACommandLineAsGiven) {
  ProcessOptions options;
  options.captureOutput = true;
  options.hidden = true;
  // Normal quoting of arguments could escape the quotes. The double space and both quotes must
  // reach cmd untouched, which its echo makes visible; the argument list is left empty.
  options.windowsCommandLine = R"(cmd /c echo "a  b")";
  auto done = runProcess("cmd", {}, options);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->output, "\"a  b\"\r\n");
}

TEST(Process, ReportsAProgramThatIsNotThere) {
  auto missing = Process::start("recomp-no-such-program", {});
  ASSERT_FALSE(missing);
  // The wording is left open and only has to be present.
  EXPECT_FALSE(missing.error().message().empty());
}

TEST(Process, WaitsOnlyOnceAndLeavesTheRestToATask) {
  const std::vector<std::string> args{"/c", "exit", "4"};
  auto started = Process::start("cmd", args);
  ASSERT_TRUE(started);
  EXPECT_GT(started->pid(), 0);
  auto first = started->wait();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, 4);
  // The first wait used up the child, so the second must fail instead of returning 4 again.
  EXPECT_FALSE(started->wait());

  auto left = Process::start("cmd", args);
  ASSERT_TRUE(left);
  left->detach();
  // After detach the object no longer owns the wait, even though nobody has called it before.
  EXPECT_FALSE(left->wait());
}

}  // namespace
}  // namespace recomp::sys
