#include "sys/command_line.h"

#include <algorithm>

namespace recomp::sys {
namespace {

void appendProgram(std::string& line, std::string_view program) {
  const bool quote = program.empty() || program.front() == '"' ||
                     std::any_of(program.begin(), program.end(),
                                 [](char c) { return static_cast<unsigned char>(c) <= ' '; });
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
  std::string line;
  appendProgram(line, program);
  for (const std::string& arg : args) {
    line += ' ';
    appendArgument(line, arg);
  }
  return line;
}

}  // namespace recomp::sys
