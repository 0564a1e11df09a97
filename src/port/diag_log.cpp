/*
 * Appends time-stamped entries to one log file, whose path is worked out afresh for each entry.
 * Both forms of `note` run the same code, which builds the whole entry in memory before a single
 * append. Failures to make the folder or to append are dropped.
 */
#include "port/diag_log.h"

#include <algorithm>
#include <ctime>

#include "core/paths.h"
#include "port/log_text.h"
#include "sys/append_file.h"
#include "sys/clock.h"
#include "sys/fs.h"
#include "sys/user_folders.h"

namespace recomp::port {

std::string logPath() {
  const auto config = sys::userConfigDir();
  const std::string folder = joinPath({config ? *config : sys::tempDir(), "forgeway"});
  (void)sys::makeDirs(folder, 0755);
  return joinPath({folder, "launcher.log"});
}

void note(std::string_view message) {
  note(message, {});
}

void note(std::string_view message, std::string_view lines) {
  const std::string path = logPath();
  std::string entry = sys::formatRfc3339(sys::localTime(std::time(nullptr)));
  entry += ' ';
  entry += logLine(message);
  for (std::size_t start = 0; start < lines.size();) {
    // A last line without a newline ends at the text's size.
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    std::string_view line = lines.substr(start, end - start);
    start = end + 1;
    while (line.starts_with(' '))
      line.remove_prefix(1);
    if (line.empty()) continue;
    entry += "  ";
    entry += logLine(line);
  }
  (void)sys::appendOnce(path, entry, 0644);
}

}  // namespace recomp::port
