// The installer's executable run as a user would: exit statuses, standard error and the
// diagnostic log.
#include <gtest/gtest.h>

#include <regex>

#include "support/child_process_posix.h"
#include "support/dialog_stand_ins_posix.h"
#include "support/temp_dir.h"

namespace recomp::app {
namespace {

// The result of one finished run; a status of -1 means that the child gave no exit status.
struct Outcome {
  int status = -1;
  std::string err;
};

// Runs `exe` with `args` and exactly the environment `env`; standard error is captured.
Outcome run(const std::string& exe, std::vector<std::string> args, std::vector<std::string> env) {
  test::ChildProcess child(exe, std::move(args), std::move(env), {.captureErr = true});
  Outcome out;
  // Read before the wait, so that the child is not waited for while its output goes unread.
  out.err = child.readErr();
  out.status = child.wait().value_or(-1);
  return out;
}

// Gives each test its own home, configuration and temporary folders, so the log and state file of
// the user running the tests stay out of it. The members are initialised in the order they are
// declared, and later ones use earlier ones: the folders need tmp, path needs standIns, and env
// needs them all.
class Program : public ::testing::Test {
 protected:
  test::TempDir tmp;
  std::string home = tmp.mkdir("home");
  std::string config = tmp.mkdir("config");
  std::string temp = tmp.mkdir("tmp");
  test::DialogStandIns standIns{tmp};
  std::string path = "PATH=" + standIns.pathBefore("/usr/bin:/bin");
  // No DISPLAY: a fatal stop tries no message box.
  std::vector<std::string> env{"HOME=" + home, "XDG_CONFIG_HOME=" + config, "TMPDIR=" + temp, path};

  std::string logText() const { return test::readAll(config + "/forgeway/launcher.log"); }
};

// An ISO 8601 time to the second, ending in Z or an offset such as +02:00.
const std::string timePattern = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))";

// The window's own run and end under a display are in window_posix_test.cpp.
TEST_F(Program, WithoutADisplayTheWindowFailsAsAFatalStopAfterTheStartEntry) {
  const Outcome o = run(INSTALLER_EXE, {}, env);
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_TRUE(o.err.ends_with("window: no display to open the window on\n")) << o.err;
  // regex_match has to cover the whole log, so a third entry or a changed order fails.
  EXPECT_TRUE(std::regex_match(
      logText(),
      std::regex(timePattern + " start " + INSTALLER_EXE + " " + VERSION + " \\(" + COMMIT +
                 "\\)\n" + timePattern + " stopped: window: no display to open the window on\n")))
      << logText();
  // A run that stops here leaves no state file behind.
  EXPECT_FALSE(std::filesystem::exists(config + "/forgeway/port.json"));
  EXPECT_EQ(standIns.started(), "");
}

TEST_F(Program, AManifestThatDoesNotDecodeIsAFatalStop) {
  const Outcome o = run(BAD_MANIFEST_EXE, {}, env);
  EXPECT_EQ(o.status, 1);
  ASSERT_TRUE(o.err.starts_with("launcher.json: ")) << o.err;
  EXPECT_TRUE(o.err.ends_with("\n"));
  // Without its line feed the message can be looked for in the log, where the same words must
  // follow "stopped: ".
  const std::string message = o.err.substr(0, o.err.size() - 1);
  EXPECT_TRUE(std::regex_match(
      logText(), std::regex(timePattern + " start [^\n]*\n" + timePattern + " stopped: [^\n]*\n")))
      << logText();
  EXPECT_NE(logText().find(" stopped: " + message + "\n"), std::string::npos);
  EXPECT_EQ(standIns.started(), "");
}

TEST_F(Program, BadFlagsAndHelpPrintTheUsageWithoutLogging) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // A flag that is unknown, lacks its value or has a bad one ends with 2, while asking for help
  // ends with 0. The usage goes to standard error in both cases.
  for (const auto& c : {Case{{"-nope"}, 2}, Case{{"-shots"}, 2}, Case{{"-build=maybe"}, 2},
                        Case{{"-h"}, 0}, Case{{"--help"}, 0}}) {
    SCOPED_TRACE(c.args.front());
    const Outcome o = run(INSTALLER_EXE, c.args, env);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE(o.err.find("-shots"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("-build"), std::string::npos) << o.err;
  }
  // Checked once after all five runs: not even the log's folder was made.
  EXPECT_FALSE(std::filesystem::exists(config + "/forgeway"));
}

TEST_F(Program, WithoutAConfigurationFolderTheLogGoesToTheTemporaryFolder) {
  // This environment has neither HOME nor XDG_CONFIG_HOME, which leaves TMPDIR as the place for
  // the log.
  const Outcome o = run(INSTALLER_EXE, {}, {"TMPDIR=" + temp, path});
  EXPECT_EQ(o.status, 1) << o.err;  // no display here: the window fails after the start entry
  EXPECT_NE(test::readAll(temp + "/forgeway/launcher.log").find(" start "), std::string::npos);
}

}  // namespace
}  // namespace recomp::app
