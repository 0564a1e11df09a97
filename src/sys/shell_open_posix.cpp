#include <fmt/format.h>

#include <string>
#include <vector>

#include "sys/process.h"
#include "sys/shell_open.h"

namespace recomp::sys {

Status shellOpen(std::string_view file, std::string_view dir) {
  // The desktop's own opener; a task waits for it, whatever it then does.
  ProcessOptions options;
  options.dir = std::string{dir};
  const std::vector<std::string> args{std::string{file}};
  auto started = Process::start("xdg-open", args, options);
  if (!started) {
    return fail(
        fmt::format("{} (xdg-open comes with the xdg-utils package)", started.error().message()));
  }
  started->detach();
  return {};
}

}  // namespace recomp::sys
