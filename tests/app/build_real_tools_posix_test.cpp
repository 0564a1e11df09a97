// A whole build whose setup runs the real tools: it configures a small C project with cmake,
// builds it with ninja in colour, and one file fails with a compile command of several KB.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "build_run_fixture.h"

namespace recomp::app {
namespace {

using BuildRealTools = test::BuildRunFixture;

// Definitions enough to make each compile command several KB long.
std::string manyDefinitions() {
  std::string defs;
  for (int i = 1; i <= 300; ++i)
    defs += " -DDEMO_SETTING_" + std::to_string(i) + "=" + std::to_string(i);
  return defs;
}

std::string setupScript(const std::string& defs) {
  return "export CLICOLOR_FORCE=1\n"
         "mkdir -p demo && cd demo\n"
         "cat > CMakeLists.txt <<'EOF'\n"
         "cmake_minimum_required(VERSION 3.16)\n"
         "project(demo C)\n"
         "add_executable(demo main.c parse.c print.c broken.c)\n"
         "EOF\n"
         "printf 'int parse(void);\\nint main(void) { return parse(); }\\n' > main.c\n"
         "printf 'int parse(void) { int unused; return 0; }\\n' > parse.c\n"
         "printf 'int print(void) { return 1; }\\n' > print.c\n"
         "printf 'int broken(void) { return not_declared_anywhere; }\\n' > broken.c\n"
         "cmake -G Ninja -S . -B out '-DCMAKE_C_FLAGS=-Wall -fdiagnostics-color=always" +
         defs +
         "' || { echo 'Setup stopped: the demo could not be configured'; exit 3; }\n"
         "ninja -C out -j 1 || { echo 'Setup stopped: the demo did not compile'; exit 4; }\n";
}

bool hasEscOrReplacement(std::string_view s) {
  return s.find('\x1b') != std::string_view::npos ||
         s.find("\xef\xbf\xbd") != std::string_view::npos;
}

TEST_F(BuildRealTools, AColouredFailingBuildReadsCleanly) {
  const std::string defs = manyDefinitions();
  serveSetup(setupScript(defs));
  runToEnd();

  EXPECT_EQ(a.scr, screenFail);
  EXPECT_EQ(a.reason, "The demo did not compile");
  EXPECT_EQ(a.transcript.step, 4);
  EXPECT_EQ(a.transcript.steps, 5);
  EXPECT_EQ(a.transcript.stepText, "Building C object CMakeFiles/demo.dir/broken.c.o");

  std::vector<std::string> stepLines;
  std::vector<std::string> lines;
  {
    std::lock_guard lock{a.mu};
    lines.assign(a.transcript.lines.begin(), a.transcript.lines.end());
  }
  static const std::regex stepLine{R"(\[\d+/\d+\] .*)"};
  for (const auto& line : lines) {
    EXPECT_FALSE(hasEscOrReplacement(line)) << line;
    if (std::regex_match(line, stepLine)) stepLines.push_back(line);
  }
  EXPECT_EQ(stepLines, (std::vector<std::string>{
                           "[1/5] Building C object CMakeFiles/demo.dir/main.c.o",
                           "[2/5] Building C object CMakeFiles/demo.dir/parse.c.o",
                           "[3/5] Building C object CMakeFiles/demo.dir/print.c.o",
                           "[4/5] Building C object CMakeFiles/demo.dir/broken.c.o",
                       }));

  // The failing command, whole in the log: one line with every definition in it.
  const std::string log = buildLog();
  EXPECT_FALSE(hasEscOrReplacement(log));
  const std::size_t at = log.find(defs);
  ASSERT_NE(at, std::string::npos) << log;
  const std::size_t from = log.rfind('\n', at) + 1;
  const std::string command = log.substr(from, log.find('\n', at) - from);
  EXPECT_NE(command.find("broken.c"), std::string::npos) << command;
  EXPECT_GT(command.size(), 6000u);
  // The transcript has the same line; a line this long may be shortened in the middle for
  // display, so its two ends are what is compared.
  const auto shown = std::ranges::find_if(lines, [&](const std::string& line) {
    return line.starts_with(command.substr(0, 500)) &&
           line.ends_with(command.substr(command.size() - 500));
  });
  EXPECT_NE(shown, lines.end());

  EXPECT_NE(log.find("warning: unused variable"), std::string::npos) << log;
  EXPECT_NE(log.find("not_declared_anywhere"), std::string::npos) << log;
  EXPECT_NE(log.find("Setup stopped: the demo did not compile\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace recomp::app
