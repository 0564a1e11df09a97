// The Play buttons: the build folder's launch scripts, each started in its own folder.
#include <string>
#include <vector>

#include "app/app.h"
#include "core/paths.h"
#include "core/unicode.h"
#include "port/build_info.h"
#include "port/launch_scripts.h"
#include "sys/command_line.h"
#include "sys/process.h"
#include "sys/shell_open.h"

namespace recomp::app {

void App::findLaunchers() {
  launchers = port::launchScripts(repoDir(), m.Play);
}

void App::play(const std::string& p) {
  const std::string folder = port::scriptFolder(p);
  if constexpr (port::windows) {
    if (toLower(fileExtension(p)) == ".lnk") {
      // The shell follows a shortcut to its target; no command text is made of the name.
      if (auto opened = sys::shellOpen(p, folder); !opened) {
        msg = "Could not start it: " + opened.error().message();
      }
      return;
    }
  }
  // The script starts in its own folder, so a relative path (a relative build root) would name
  // nothing from there: the script is then named from its own folder.
  const std::string named =
      isAbsolutePath(p) ? p : (port::windows ? ".\\" : "./") + std::string{fileName(p)};
  sys::ProcessOptions options;
  options.dir = folder;
  std::string program;
  std::vector<std::string> args;
  if constexpr (port::windows) {
    // A batch file runs in cmd, in a console window of its own, named so that cmd reads no
    // character of the name as syntax (see batchCommandLine).
    program = "cmd";
    options.windowsCommandLine = sys::batchCommandLine(named);
    options.newConsole = true;
  } else {
    program = "/bin/sh";
    args = {named};
  }
  auto started = sys::Process::start(program, args, options);
  if (!started) {
    msg = "Could not start it: " + started.error().message();
    return;
  }
  started->detach();
}

}  // namespace recomp::app
