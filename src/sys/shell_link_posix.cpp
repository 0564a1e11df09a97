/*
 * Answers the shell link calls where no such links exist: writing fails naming the path, both
 * folder lookups yield nothing.
 */
#include <fmt/format.h>

#include "sys/shell_link.h"

namespace recomp::sys {

Status writeShellLink(std::string_view path, const ShellLink&) {
  return fail(fmt::format("{}: no shell shortcuts on this system", path));
}

std::optional<std::string> shellDesktopDir() {
  return std::nullopt;
}

std::optional<std::string> shellProgramsDir() {
  return std::nullopt;
}

}  // namespace recomp::sys
