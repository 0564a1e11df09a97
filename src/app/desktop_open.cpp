// Opening a folder, file or web address with the system's handler, without waiting for it.
#include <string>

#include "app/app.h"
#include "sys/shell_open.h"

namespace recomp::app {

void App::open(const std::string& target) {
  if (auto opened = sys::shellOpen(target, {}); !opened) {
    msg = "Could not open it: " + opened.error().message();
  }
}

}  // namespace recomp::app
