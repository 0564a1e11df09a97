// The freedesktop folders: the desktop as xdg-user-dir names it (the user may have renamed or
// translated it), the applications folder of the user's data.
#include <string>
#include <vector>

#include "core/paths.h"
#include "sys/desktop_folders.h"
#include "sys/folder_answer.h"
#include "sys/fs.h"
#include "sys/process.h"
#include "sys/user_folders.h"

namespace recomp::sys {

std::optional<std::string> desktopFolder() {
  ProcessOptions options;
  options.captureOutput = true;
  const std::vector<std::string> args{"DESKTOP"};
  auto done = runProcess("xdg-user-dir", args, options);
  if (!done || done->code != 0) return std::nullopt;
  std::string folder = folderAnswer(done->output);
  if (!isDir(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> menuFolder() {
  return joinPath({userHomeDir().value_or("."), ".local", "share", "applications"});
}

}  // namespace recomp::sys
