// The Windows command line of a program and its arguments, and this program's own arguments.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recomp::sys {

// `program` followed by `args`, each separated by one space and quoted so that the usual
// Windows argument parser (that of CommandLineToArgvW and of the C runtime) gives back exactly
// these texts. The program is written bare unless it is empty, holds a character at or below
// the space, or begins with a double quote; then it is enclosed in double quotes and its own
// double quotes are dropped (they cannot stand in a program path).
std::string commandLine(std::string_view program, std::span<const std::string> args);

// This program's command line as UTF-8, the program's path as invoked first. On Windows it is
// read again from the system in UTF-16, since `argv` holds it in the ANSI code page, which has
// no room for most letters; elsewhere it is `argv` as it is.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace recomp::sys
