#include "port/build_reason.h"

#include <gtest/gtest.h>

#include <optional>

namespace recomp::port {
namespace {

TEST(BuildReason, GivenThenStopTextThenExitCodeThenMissingScripts) {
  const struct {
    const char* what;
    std::int64_t code;
    const char* given;
    std::optional<std::string> output;  // fed to the build's transcript; none: a newer build's
    bool scripts;
    std::string want;
  } cases[] = {
      {"success", 0, "", "[2/2] done\n", true, ""},
      {"the reason given on the way, first letter raised", -1, "could not download o/r.",
       "Setup stopped: not this\n", false, "Could not download o/r."},
      {"the setup's words", 2, "", "Setup stopped:  no game data found \n", false,
       "No game data found"},
      {"the newest stop line", 1, "", "Setup stopped: first\nSetup stopped: second\nmore\n", false,
       "Second"},
      {"the first marker of that line", 1, "", "x Setup stopped: a Setup stopped: b\n", false,
       "A Setup stopped: b"},
      {"the open line counts", 1, "", "Setup stopped: still open", false, "Still open"},
      {"nothing after the marker", 2, "", "Setup stopped:   \n", false,
       "The setup ended with exit code 2."},
      {"a code of -1 as the system reports it", 4294967295, "", "", false,
       "The setup ended with exit code 4294967295."},
      {"cancelled", -2, "", "[1/2] a\n", false, "The setup ended with exit code -2."},
      {"a newer build has the transcript", -2, "", std::nullopt, true,
       "The setup ended with exit code -2."},
      {"the kept reason of an older build", -2, "not this one's", std::nullopt, true,
       "Not this one's"},
      {"no launch script", 0, "", "[2/2] done\n", false,
       "The setup finished but left no launch script matching \"*.sh\" in /r/port."},
      {"no launch script, and the setup said why", 0, "", "Setup stopped: no compiler\n", false,
       "No compiler"},
      {"the setup said why despite its 0", 0, "", "Setup stopped: partly built\n", true,
       "Partly built"},
      {"a letter outside ASCII", 3, "", "Setup stopped: \u00e9chec\n", false, "\u00c9chec"},
      {"a first character without case", 3, "", "Setup stopped: 3 files\n", false, "3 files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Transcript output;
    if (c.output) output.add(*c.output);
    EXPECT_EQ(buildReason({.code = c.code,
                           .given = c.given,
                           .output = c.output ? &output : nullptr,
                           .launchScriptFound = c.scripts,
                           .play = "*.sh",
                           .buildDir = "/r/port"}),
              c.want);
  }
}

TEST(BuildReason, TheSentencesOfASetupThatCannotRun) {
  EXPECT_EQ(noSetupReason("windows"), "This installer has no setup command for windows.");
  EXPECT_EQ(setupStartReason("no such file"), "Could not start the setup: no such file");
}

}  // namespace
}  // namespace recomp::port
