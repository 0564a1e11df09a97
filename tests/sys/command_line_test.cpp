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

TEST(CommandLine, ForCmdEverySyntaxCharacterIsQuoted) {
  const std::string cmd = R"~(C:\windows\system32\cmd.exe)~";
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string want;
  } const cases[] = {
      {cmd, {"/c", "setup.cmd", R"~(C:\Spiele\R&B)~"}, cmd + R"~( /c setup.cmd "C:\Spiele\R&B")~"},
      {cmd, {"/c", "setup.cmd", "a^b,c;d=e(1)"}, cmd + R"~( /c setup.cmd "a^b,c;d=e(1)")~"},
      {cmd, {"/c", "setup.cmd", R"~(C:\C&C95)~"}, cmd + R"~( /c setup.cmd "C:\C&C95")~"},
      {cmd,
       {"/c", "x", "a|b", "<in", "out>", "!x!", "100% (x)"},
       cmd + R"~( /c x "a|b" "<in" "out>" "!x!" "100% (x)")~"},
      // Letters outside ASCII are no syntax; a space still needs the quotes.
      {cmd,
       {"/c", "x",
        "\xC3\x9C"
        "ber \xE6\x97\xA5\xE6\x9C\xAC",
        "\xC3\x9C"
        "ber"},
       cmd + " /c x \"\xC3\x9C"
             "ber \xE6\x97\xA5\xE6\x9C\xAC\" \xC3\x9C"
             "ber"},
      {cmd,
       {"/c", "x", "", R"~(C:\dir\)~", R"~(C:\a b\)~"},
       cmd + R"~( /c x "" C:\dir\ "C:\a b\\")~"},
      {cmd, {"/c", "x", R"~(a"b)~", R"~(say "a&b")~"}, cmd + R"~( /c x "a""b" "say ""a&b""")~"},
      // A command that begins with a quote gets a pair of its own, which cmd drops.
      {cmd,
       {"/c", R"~(C:\My Tools\setup.cmd)~", "R&B"},
       cmd + R"~( /c ""C:\My Tools\setup.cmd" "R&B"")~"},
      {cmd, {"/D", "/C", R"~(C:\a&b\setup.cmd)~", "x"}, cmd + R"~( /D /C ""C:\a&b\setup.cmd" x")~"},
      // The one argument after the switch is a command text for cmd to read.
      {cmd, {"/c", "echo a & echo (b)"}, cmd + R"~( /c "echo a & echo (b)")~"},
      {"cmd", {"/k", "x"}, "cmd /k x"},
      // A batch file is run by cmd too; its own path is quoted as an argument would be.
      {R"~(C:\R&B\setup.CMD)~", {"R&B", "/c"}, R"~("C:\R&B\setup.CMD" "R&B" /c)~"},
      {R"~(C:\port\setup.bat)~", {"a,b"}, R"~(C:\port\setup.bat "a,b")~"},
      // Other programs keep the standard quoting.
      {R"~(C:\tools\cmdx.exe)~", {"R&B", "a b"}, R"~(C:\tools\cmdx.exe R&B "a b")~"},
      {R"~(C:\cmd.exe\tool.exe)~", {"R&B"}, R"~(C:\cmd.exe\tool.exe R&B)~"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(commandLine(c.program, c.args), c.want);
}

// cmd's view of a line: a syntax character outside double quotes ends or splits the command.
bool cmdSeesSyntax(std::string_view line) {
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && std::string_view{"&|<>^()"}.find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

TEST(CommandLine, NoArgumentForCmdLetsItSeeSyntax) {
  std::mt19937 random{11};
  const std::string alphabet = "a \"\\&|<>^(),;=!%";
  std::uniform_int_distribution<std::size_t> pick{0, alphabet.size() - 1};
  std::uniform_int_distribution<int> length{0, 8};
  std::uniform_int_distribution<int> count{1, 4};
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> args{"/c", "setup.cmd"};
    for (int n = count(random); n > 0; --n) {
      std::string a;
      for (int k = length(random); k > 0; --k)
        a += alphabet[pick(random)];
      args.push_back(a);
    }
    const std::string line = commandLine("cmd", args);
    // What cmd /c runs: the text after "/c ", its outer pair dropped when it begins with one.
    std::string_view command = std::string_view{line}.substr(line.find("/c ") + 3);
    ASSERT_FALSE(cmdSeesSyntax(command)) << line;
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
