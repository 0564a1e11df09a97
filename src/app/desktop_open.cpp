// Opening a folder, file or web address with the system's handler, without waiting for it.
#include <string>
#include <vector>

#include "app/app.h"
#include "port/build_info.h"
#include "sys/process.h"

namespace recomp::app {

void App::open(const std::string& target) {
  // Elsewhere than on Windows the desktop's own opener stands in for rundll32's URL handler.
  const std::string program = port::windows ? "rundll32" : "xdg-open";
  std::vector<std::string> args;
  if constexpr (port::windows) args.emplace_back("url.dll,FileProtocolHandler");
  args.push_back(target);
  sys::ProcessOptions options;
  options.hidden = true;
  // Nothing is shown when it cannot start; a task waits for it when it can.
  if (auto started = sys::Process::start(program, args, options)) started->detach();
}

}  // namespace recomp::app
