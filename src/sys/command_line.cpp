#include "sys/command_line.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace recomp::sys {
namespace {

// What cmd reads as syntax outside double quotes: it splits a command at & | < >, escapes with
// ^, groups with ( ), separates a batch file's arguments at , ; = as at spaces, expands ! with
// delayed expansion on. It expands % inside quotes too; the quotes keep the rest plain text.
constexpr std::string_view cmdSyntax = " \t&|<>^(),;=!%";

bool asciiEqual(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && asciiEqual(text.substr(text.size() - end.size()), end);
}

// Who reads a command line: the standard parser, cmd itself, or cmd running a batch file.
enum class Reader { standard, cmd, batch };

void appendProgram(std::string& line, std::string_view program, Reader reader) {
  const std::string_view unsafe = reader == Reader::standard ? std::string_view{} : cmdSyntax;
  const bool quote =
      program.empty() || program.front() == '"' ||
      std::any_of(program.begin(), program.end(), [&](char c) {
        return static_cast<unsigned char>(c) <= ' ' || unsafe.find(c) != std::string_view::npos;
      });
  if (!quote) {
    line += program;
    return;
  }
  line += '"';
  for (char c : program) {
    if (c != '"') line += c;
  }
  line += '"';
}

// Backslashes are literal except in a run that ends at a double quote, where each pair stands
// for one backslash and an odd one for the quote itself. So a run before a quote, and a run
// before the closing quote, is doubled; every double quote of the text gets a backslash.
void appendArgument(std::string& line, std::string_view arg) {
  if (arg.empty()) {
    line += "\"\"";
    return;
  }
  if (arg.find_first_of(" \t\"\\") == std::string_view::npos) {
    line += arg;
    return;
  }
  const bool quote = arg.find_first_of(" \t") != std::string_view::npos;
  if (quote) line += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      line.append(backslashes + 1, '\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    line += c;
  }
  if (quote) {
    line.append(backslashes, '\\');
    line += '"';
  }
}

// For cmd, an argument that holds any of its syntax goes in double quotes, where that syntax is
// plain text (a "%" is still expanded there). A double quote inside is doubled: cmd's idea of
// what is quoted then never changes within the argument, so nothing in it, or after it, is
// read as syntax. Backslashes before the closing quote are doubled, as the standard parser of
// a program that cmd runs needs.
void appendCmdArgument(std::string& line, std::string_view arg) {
  if (arg.find_first_of(cmdSyntax) == std::string_view::npos &&
      arg.find('"') == std::string_view::npos && !arg.empty()) {
    line += arg;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    backslashes = c == '\\' ? backslashes + 1 : 0;
    if (c == '"') line += '"';
    line += c;
  }
  line.append(backslashes, '\\');
  line += '"';
}

// A batch file is run by the system in cmd, which reads its command line as well.
Reader readerOf(std::string_view program) {
  const std::string_view name = program.substr(program.find_last_of("\\/:") + 1);
  if (asciiEqual(name, "cmd") || asciiEqual(name, "cmd.exe")) return Reader::cmd;
  if (endsWith(name, ".cmd") || endsWith(name, ".bat")) return Reader::batch;
  return Reader::standard;
}

}  // namespace

std::string batchCommandLine(std::string_view script) {
  std::string line = "cmd /d /v:off /s /c \"\"";
  for (char c : script) {
    if (c == '%') {
      line += "\"%\"";
    } else if (c != '"') {
      line += c;
    }
  }
  line += "\"\"";
  return line;
}

std::string commandLine(std::string_view program, std::span<const std::string> args) {
  const Reader reader = readerOf(program);
  std::string line;
  appendProgram(line, program, reader);
  // cmd /c (or /k) runs the command that follows it, dropping its first and last double quote
  // when it begins with one. A command given as the one argument after the switch is a command
  // text that cmd is to read: it keeps the standard quoting, whose quotes cmd drops. A command
  // with arguments of its own that begins with a quote gets one more pair for cmd to drop.
  std::optional<std::size_t> switchAt;
  if (reader == Reader::cmd) {
    for (std::size_t i = 0; i < args.size() && !switchAt; ++i) {
      if (asciiEqual(args[i], "/c") || asciiEqual(args[i], "/k")) switchAt = i;
    }
  }
  const bool commandText = switchAt && *switchAt + 2 == args.size();
  std::optional<std::size_t> command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    line += ' ';
    if (switchAt && i == *switchAt + 1) command = line.size();
    if (reader == Reader::standard || (commandText && i == *switchAt + 1)) {
      appendArgument(line, args[i]);
    } else {
      appendCmdArgument(line, args[i]);
    }
  }
  if (command && !commandText && line[*command] == '"') {
    line.insert(*command, 1, '"');
    line += '"';
  }
  return line;
}

}  // namespace recomp::sys
