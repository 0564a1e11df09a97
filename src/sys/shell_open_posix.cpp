/*
 * Fails for every file, naming it in the error; the folder is ignored.
 */
#include <fmt/format.h>

#include "sys/shell_open.h"

namespace recomp::sys {

Status shellOpen(std::string_view file, std::string_view) {
  return fail(fmt::format("{}: no shell to open it with on this system", file));
}

}  // namespace recomp::sys
