// The Windows command line of a program and its arguments.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace recomp::sys {

// `program` followed by `args`, each separated by one space and quoted so that the usual
// Windows argument parser (that of CommandLineToArgvW and of the C runtime) gives back exactly
// these texts. The program is written bare unless it is empty, holds a character at or below
// the space, or begins with a double quote; then it is enclosed in double quotes and its own
// double quotes are dropped (they cannot stand in a program path).
std::string commandLine(std::string_view program, std::span<const std::string> args);

}  // namespace recomp::sys
