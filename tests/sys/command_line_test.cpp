/*
 * Checks composed command lines against exact text, and by splitting them again with the parser
 * below and comparing the result with the program and arguments that went in. Fixed cases pin
 * where quotes and backslashes go; random arguments try many more mixes. Lines for batch scripts
 * are compared as text only, since cmd reads them by rules of its own.
 */
#include "sys/command_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace recomp::sys {
namespace {

// The Windows argument parser's rules (as CommandLineToArgvW applies them), written out here
// so that composing can be checked by taking the line apart again.
std::vector<std::string> parse(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  // The program: up to the closing quote, or to the first space or tab; no escapes.
  std::string program;
  if (i < line.size() && line[i] == '"') {
    for (++i; i < line.size() && line[i] != '"'; ++i)
      program += line[i];
    // Steps over the closing quote; without one, i ends one past the size, which the later bounds
    // checks still take as the end.
    ++i;
  } else {
    for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i)
      program += line[i];
  }
  args.push_back(program);
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    if (i >= line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      // Backslashes are special only before a quote: three and a quote give one backslash and a
      // literal quote, two and a quote give one backslash and a quote that opens or closes, but
      // two before a letter stay two.
      if (line[i] == '\\') {
        std::size_t run = 0;
        for (; i < line.size() && line[i] == '\\'; ++i)
          ++run;
        if (i < line.size() && line[i] == '"') {
          arg.append(run / 2, '\\');
          if (run % 2 == 1) {
            arg += '"';  // an escaped quote; an even run leaves the quote to the next turn
            ++i;
          }
        } else {
          arg.append(run, '\\');
        }
      } else if (line[i] == '"') {
        // Inside quotes a doubled quote is one literal quote and the quoting goes on; outside, ""
        // toggles twice and leaves an empty argument.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(arg);
  }
}

TEST(CommandLine, Cases) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string want;
  } const cases[] = {
      {R"(C:\Tools\setup.exe)", {}, R"(C:\Tools\setup.exe)"},
      {R"(C:\Program Files\setup.exe)", {"a"}, R"("C:\Program Files\setup.exe" a)"},
      {"", {}, R"("")"},
      {R"("odd".exe)", {}, R"("odd.exe")"},
      {"setup", {R"(C:\Games\My Game)"}, R"(setup "C:\Games\My Game")"},
      {"setup", {""}, R"(setup "")"},
      {"setup", {"a", "", "b"}, R"(setup a "" b)"},
      {"setup", {R"(say "hi")"}, R"(setup "say \"hi\"")"},
      {"setup", {R"(a"b)"}, R"(setup a\"b)"},
      {"setup", {R"(C:\dir\)"}, R"(setup C:\dir\)"},
      {"setup", {R"(C:\My Dir\)"}, R"(setup "C:\My Dir\\")"},
      {"setup", {R"(C:\My Dir\\)"}, R"(setup "C:\My Dir\\\\")"},
      {"setup", {R"(a\"b)"}, R"(setup a\\\"b)"},
      {"setup", {R"(a\\b)"}, R"(setup a\\b)"},
      {"setup", {"tab\there"}, "setup \"tab\there\""},
  };
  for (const auto& c : cases) {
    const std::string line = commandLine(c.program, c.args);
    EXPECT_EQ(line, c.want);
    std::vector<std::string> want{c.program};
    want.insert(want.end(), c.args.begin(), c.args.end());
    // Composing drops quotes from the program, so "odd".exe would come back as odd.exe and only
    // its text is compared.
    if (c.program.find('"') == std::string::npos) {
      EXPECT_EQ(parse(line), want) << line;
    }
  }
}

TEST(CommandLine, EveryArgumentComesBackWhole) {
  std::mt19937 random{7};
  // Two of the six characters are backslashes, so runs of them before a quote come up often.
  const std::string alphabet = "a \t\"\\\\";
  std::uniform_int_distribution<std::size_t> pick{0, alphabet.size() - 1};
  std::uniform_int_distribution<int> length{0, 8};
  std::uniform_int_distribution<int> count{0, 4};
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> args(static_cast<std::size_t>(count(random)));
    for (std::string& a : args) {
      for (int n = length(random); n > 0; --n)
        a += alphabet[pick(random)];
    }
    const std::string line = commandLine(R"(C:\Program Files\x.exe)", args);
    std::vector<std::string> want{R"(C:\Program Files\x.exe)"};
    want.insert(want.end(), args.begin(), args.end());
    ASSERT_EQ(parse(line), want) << line;
  }
}

// With /s cmd strips the outermost pair of quotes, and the inner ones then guard the path. Each
// percent sign closes and reopens them, so the name between the two signs is "PATH" with its
// quotes, not PATH.
TEST(BatchCommandLine, OnlyPercentSignsStandOutsideTheQuotes) {
  struct Case {
    std::string script;
    std::string want;
  } const cases[] = {
      {R"(C:\Games\play.cmd)", R"(cmd /d /v:off /s /c ""C:\Games\play.cmd"")"},
      {R"(C:\My Games\a & b (recomp)^!.bat)",
       R"(cmd /d /v:off /s /c ""C:\My Games\a & b (recomp)^!.bat"")"},
      {R"(C:\g\%PATH%.cmd)", R"(cmd /d /v:off /s /c ""C:\g\"%"PATH"%".cmd"")"},
      {R"(C:\g\100%%.cmd)", R"(cmd /d /v:off /s /c ""C:\g\100"%""%".cmd"")"},
      {R"(C:\g\a"b.cmd)", R"(cmd /d /v:off /s /c ""C:\g\ab.cmd"")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(batchCommandLine(c.script), c.want) << c.script;
}

}  // namespace
}  // namespace recomp::sys
