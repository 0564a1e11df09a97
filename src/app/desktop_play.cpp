// The Play buttons: the build folder's launch scripts, each started in its own folder.
#include <string>
#include <vector>

#include "app/app.h"
#include "port/build_info.h"
#include "port/launch_scripts.h"
#include "sys/paths.h"
#include "sys/process.h"

namespace recomp::app {

void App::findLaunchers() {
  launchers = port::launchScripts(repoDir(), m.Play);
}

void App::play(const std::string& p) {
  sys::ProcessOptions options;
  options.dir = port::scriptFolder(p);
  std::string program;
  std::vector<std::string> args;
  if constexpr (port::windows) {
    // start's first quoted argument is the window title. The file name is always quoted, so
    // that characters cmd gives a meaning to (& | < > ^) stay part of the name.
    const std::string name{sys::fileName(p)};
    program = "cmd";
    args = {"/c", "start", "", name};
    options.windowsCommandLine = "cmd /c start \"\" \"" + name + "\"";
    options.hidden = true;
  } else {
    // The shell starts in the script's folder, so a relative path (a relative build root)
    // would name nothing from there: the script is then named from its own folder.
    program = "/bin/sh";
    args = {p.starts_with('/') ? p : "./" + std::string{sys::fileName(p)}};
  }
  auto started = sys::Process::start(program, args, options);
  if (!started) {
    msg = "Could not start it: " + started.error().message();
    return;
  }
  started->detach();
}

}  // namespace recomp::app
