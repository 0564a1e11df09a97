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
// When `program` is cmd or a batch file (".cmd", ".bat"), which cmd runs, cmd reads the line
// first: the program and every argument that holds a space, a tab, one of & | < > ^ ( ) , ; = !
// or %, or a double quote (doubled inside), is enclosed in double quotes, so that cmd takes none
// of it as syntax and a batch file gets it as one argument (%~1 without the quotes). A "%" is
// still expanded by cmd where it forms a variable's name. The command after cmd's /c or /k that
// begins with a double quote gets one more pair around it, which cmd drops; a command that is
// the one argument after the switch is a command text for cmd to read (cmd /c "echo a & echo
// b") and keeps the standard quoting, whose quotes cmd drops.
std::string commandLine(std::string_view program, std::span<const std::string> args);

// A command line for cmd that runs the batch file `script` and nothing else, whatever its name
// holds: cmd /d /v:off /s /c ""<script>"". With /s cmd drops just the outer pair of quotes and
// runs the rest as written; inside the inner quotes spaces and & ( ) ^ ; , = are plain text,
// and with delayed expansion off so is "!". Only "%" is read inside quotes too, so each one
// stands outside them ("a"%"b"): every name that cmd's percent expansion could then look up
// begins with a double quote, which no variable's name does, and the text is left as it is.
// Double quotes, which no Windows name holds, are dropped. /d leaves out the AutoRun commands.
std::string batchCommandLine(std::string_view script);

// This program's command line as UTF-8, the program's path as invoked first. On Windows it is
// read again from the system in UTF-16, since `argv` holds it in the ANSI code page, which has
// no room for most letters; elsewhere it is `argv` as it is.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace recomp::sys
