/*
 * Turns a message into one timestamped line and appends it to a path worked out afresh on each
 * call.
 */
#include "port/diag_log.h"

#include <ctime>

#include "sys/append_file.h"
#include "sys/clock.h"
#include "sys/fs.h"
#include "sys/paths.h"

namespace recomp::port {

std::string logPath() {
  const auto config = sys::userConfigDir();
  // Only a missing configuration folder leads to the temporary one; failing to create the folder
  // does not.
  const std::string folder = sys::joinPath({config ? *config : sys::tempDir(), "forgeway"});
  (void)sys::makeDirs(folder, 0755);
  return sys::joinPath({folder, "launcher.log"});
}

void note(std::string_view message) {
  const std::string path = logPath();
  std::string entry = sys::formatRfc3339(sys::localTime(std::time(nullptr)));
  entry += ' ';
  entry += message;
  entry += '\n';
  (void)sys::appendOnce(path, entry, 0644);
}

}  // namespace recomp::port
