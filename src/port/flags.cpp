/*
 * Walks the arguments once from left to right, splits each into a name and an optional value, and
 * returns at the first error or help request. A flag given twice keeps its last value.
 */
#include "port/flags.h"

#include <array>
#include <optional>

namespace recomp::port {
namespace {

constexpr std::string_view shotsHelp = "render each screen into this folder as a PNG, then quit";
constexpr std::string_view buildHelp = "start building at once (the game found or chosen before)";

// The truth values a boolean flag accepts after "=".
std::optional<bool> parseBool(std::string_view v) {
  constexpr std::array<std::string_view, 6> yes{"1", "t", "T", "true", "TRUE", "True"};
  constexpr std::array<std::string_view, 6> no{"0", "f", "F", "false", "FALSE", "False"};
  for (auto y : yes)
    if (v == y) return true;
  for (auto n : no)
    if (v == n) return false;
  return std::nullopt;
}

}  // namespace

FlagsResult parseFlags(const std::vector<std::string_view>& args) {
  Flags flags;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // not a flag ("-" alone included)
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) break;  // "--" ends the flags
      dashes = 2;
    }
    std::string_view name = arg.substr(dashes);
    // Refuses "---x", "-=v" and "--=v", whose names would be "-x", "=v" and "=v".
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return BadFlags{"bad flag syntax: " + std::string{arg}};
    }
    std::optional<std::string_view> value;
    // Splits at the first "=", so "-shots=a=b" gives "a=b". An empty value after "=" still counts
    // as given.
    if (auto eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }

    if (name == "build") {
      if (!value) {
        // The next argument is not consumed: in "-build false" the word "false" ends the parsing
        // and build stays true.
        flags.build = true;
      } else if (auto b = parseBool(*value)) {
        flags.build = *b;
      } else {
        return BadFlags{"invalid boolean value \"" + std::string{*value} +
                        "\" for -build: parse error"};
      }
    } else if (name == "shots") {
      if (!value) {
        if (i + 1 >= args.size()) return BadFlags{"flag needs an argument: -shots"};
        // Moves i on so that the loop skips the value, which is taken even if it starts with a
        // dash: "-shots -build" sets shots to "-build".
        value = args[++i];
      }
      flags.shots = std::string{*value};
    } else if (name == "help" || name == "h") {
      return HelpRequested{};
    } else {
      return BadFlags{"flag provided but not defined: -" + std::string{name}};
    }
  }
  return flags;
}

std::string usage(std::string_view program) {
  std::string text = "Usage of ";
  text += program;
  text += ":\n  -build\n    \t";
  text += buildHelp;
  text += "\n  -shots folder\n    \t";
  text += shotsHelp;
  text += "\n";
  return text;
}

}  // namespace recomp::port
