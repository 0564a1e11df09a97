// The command line: two flags, written with one or two dashes.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace recomp::port {

struct Flags {
  std::string shots;   // render each screen into this folder as a PNG, then quit
  bool build = false;  // start building at once
};

struct HelpRequested {};

struct BadFlags {
  std::string message;  // what was wrong, for standard error
};

using FlagsResult = std::variant<Flags, HelpRequested, BadFlags>;

// Parses the arguments after the program's name. "-x", "--x", "-x=v" and "--x=v"; a text flag
// takes the next argument when it has no "="; a boolean flag takes an "=" value only. Parsing
// stops at the first argument that is not a flag, or after a lone "--".
FlagsResult parseFlags(const std::vector<std::string_view>& args);

// The usage text listing both flags with their help texts.
std::string usage(std::string_view program);

}  // namespace recomp::port
