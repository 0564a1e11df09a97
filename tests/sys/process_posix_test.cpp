/*
 * Runs real child processes through sys/process.h, mostly small /bin/sh scripts, and checks exit
 * codes, captured output, environment, program lookup, start errors and clean-up. The helper
 * shell() covers the usual path of start, read and wait through runProcess. Tests about the life
 * of a child use Process::start directly and then wait, detach or drop the object. A child that
 * has ended must be collected in each of these ways, or it would remain as a zombie.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "sys/process.h"

namespace recomp::sys {
namespace {

// Options that set only the working folder; the output is not captured.
ProcessOptions inFolder(std::string dir) {
  ProcessOptions o;
  o.dir = std::move(dir);
  return o;
}

// Takes the options by value, so turning capture on does not change the caller's copy. The script
// is a single argument after -c, and quoting inside it is left to the shell.
Result<ProcessExit> shell(const std::string& script, ProcessOptions options = {}) {
  options.captureOutput = true;
  const std::vector<std::string> args{"-c", script};
  return runProcess("/bin/sh", args, options);
}

// True once `pid` is gone altogether; a zombie still counts as there. Bounded, so a child that
// nobody reaps fails the test instead of hanging it.
bool reaped(std::int64_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // Signal 0 delivers nothing and only checks that the process exists. Other errors, such as a
    // lack of permission, still mean that it is there, so only ESRCH counts.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(Process, ExitStatusAndOutput) {
  // A child ended by a signal is reported the way shells do it, as 128 plus the signal number:
  // SIGTERM is 15, so the code is 143. The output is kept as written, with no line break added or
  // removed.
  struct Case {
    std::string script;
    std::int64_t code;
    std::string output;
  } const cases[] = {
      {"echo out; exit 3", 3, "out\n"},
      {"printf 'a\\nb'", 0, "a\nb"},
      {"exit 255", 255, ""},
      {"kill -TERM $$", 128 + SIGTERM, ""},
  };
  for (const auto& c : cases) {
    auto done = shell(c.script);
    ASSERT_TRUE(done) << c.script << ": " << done.error().message();
    EXPECT_EQ(done->code, c.code) << c.script;
    EXPECT_EQ(done->output, c.output) << c.script;
  }
}

TEST(Process, ReadsMoreOutputThanAPipeHolds) {
  // A pipe holds far less than 300000 bytes by default on Linux. If the parent waited for the exit
  // before reading, the child would block on a full pipe and neither would go on.
  auto done = shell("head -c 300000 /dev/zero");
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->output.size(), 300000u);
}

TEST(Process, RunsInTheWorkingFolder) {
  test::TempDir tmp;
  const std::string dir = tmp.mkdir("work dir");
  auto done = shell("pwd -P", inFolder(dir));
  ASSERT_TRUE(done) << done.error().message();
  // pwd -P prints the path with links resolved, and the temporary folder may lie behind one, so
  // the expected path is resolved as well. The space in the name must survive too.
  EXPECT_EQ(done->output, std::filesystem::canonical(dir).string() + "\n");
}

TEST(Process, EnvironmentAdditionsReplaceInheritedVariables) {
  test::EnvOverride inherited{"RECOMP_PROCESS_A", "old"};
  test::EnvOverride kept{"RECOMP_PROCESS_KEPT", "kept"};
  ProcessOptions options;
  // The value "b=c" shows that only the first "=" separates the name from the value.
  options.env = {{"RECOMP_PROCESS_A", "new value"}, {"RECOMP_PROCESS_B", "b=c"}};
  // The shell alone could hide a duplicate by picking one of the two values, so grep counts the
  // entries; the final 1 means that the old one was replaced.
  auto done = shell(
      "printf '%s|%s|%s|' \"$RECOMP_PROCESS_A\" \"$RECOMP_PROCESS_B\" \"$RECOMP_PROCESS_KEPT\";"
      "env | grep -c '^RECOMP_PROCESS_A='",
      options);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->output, "new value|b=c|kept|1\n");
}

TEST(Process, FindsProgramsOnThePathButNotInTheCurrentFolder) {
  test::TempDir tmp;
  const std::string script = tmp.write("bin/tool", "#!/bin/sh\necho tool \"$1\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  tmp.mkdir("here");
  // Copied after the permissions were set, so "other" is meant to be runnable as well and must
  // fail only because it is not on PATH.
  std::filesystem::copy_file(script, tmp.path("here/other"));
  test::EnvOverride path{"PATH", tmp.path("bin") + ":/usr/bin:/bin"};
  const std::vector<std::string> args{"x y"};
  ProcessOptions capture;
  capture.captureOutput = true;
  auto done = runProcess("tool", args, capture);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->output, "tool x y\n");

  // Started from inside `here`, "other" is still only looked up on PATH.
  auto missing = runProcess("other", {}, inFolder(tmp.path("here")));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "\"other\": executable file not found in PATH");
}

TEST(Process, ReportsWhatCouldNotStart) {
  test::TempDir tmp;
  // A bad working folder is reported by start itself and not as an exit code of the child. The
  // message names the folder, since "No such file or directory" alone would seem to mean the
  // program.
  auto noFolder = Process::start("/bin/sh", {}, inFolder(tmp.path("gone")));
  ASSERT_FALSE(noFolder);
  EXPECT_EQ(noFolder.error().message(),
            "/bin/sh in " + tmp.path("gone") + ": No such file or directory");

  // The file exists but has no execute bit, so the system's refusal must come back as the start
  // error.
  const std::string notRunnable = tmp.write("plain.sh", "echo\n");
  auto notExecutable = Process::start(notRunnable, {});
  ASSERT_FALSE(notExecutable);
  EXPECT_EQ(notExecutable.error().message(), notRunnable + ": Permission denied");
}

TEST(Process, KeepsItsOwnDescriptorsToItself) {
  test::TempDir tmp;
  // Descriptors without O_CLOEXEC normally pass to a child across exec, so this one would show up
  // in the list unless the start code keeps it back.
  const int inheritable = ::open(tmp.write("held").c_str(), O_RDONLY);  // no O_CLOEXEC
  // Below 3 it would take the place of a standard stream, and the list could not show the
  // difference.
  ASSERT_GE(inheritable, 3);
  // The shell replaces $$ with its own process id, so the folder listed belongs to the started
  // child and not to the test.
  auto done = shell("ls /proc/$$/fd");
  ::close(inheritable);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->output, "0\n1\n2\n");
}

TEST(Process, WaitsOnlyOnce) {
  auto started = Process::start("/bin/sh", std::vector<std::string>{"-c", "exit 4"});
  ASSERT_TRUE(started);
  auto first = started->wait();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, 4);
  // The first wait collected the child, and the system may give its id to another process, so a
  // second wait must fail rather than ask again.
  EXPECT_FALSE(started->wait());
}

TEST(Process, ALeftChildIsReaped) {
  const std::vector<std::string> args{"-c", "exit 0"};
  std::int64_t detached = 0;
  {
    auto started = Process::start("/bin/sh", args);
    ASSERT_TRUE(started);
    // The id is noted while the object still holds the child, as the check comes after the object
    // is gone.
    detached = started->pid();
    started->detach();
    EXPECT_FALSE(started->wait());  // the waiting task has it now
  }
  std::int64_t dropped = 0;
  {
    ProcessOptions capture;
    capture.captureOutput = true;
    // This one is neither waited for nor detached. The destructor at the end of the block must see
    // to the child, here with a captured output that nobody has read.
    auto started = Process::start("/bin/sh", args, capture);
    ASSERT_TRUE(started);
    dropped = started->pid();
  }
  EXPECT_TRUE(reaped(detached));
  EXPECT_TRUE(reaped(dropped));
}

}  // namespace
}  // namespace recomp::sys
