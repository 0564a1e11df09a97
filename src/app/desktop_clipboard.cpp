// "Copy the log": the end of this build's log on the clipboard, fit to be shared.
#include <string>
#include <vector>

#include "app/app.h"
#include "core/paths.h"
#include "port/shared_log.h"
#include "sys/fs.h"
#include "sys/user_folders.h"
#include "sys/user_name.h"

namespace recomp::app {
namespace {

// Who the log must not name: the home folder, the account's name and the home folder's own
// name, which paths hold where the account's name differs from it.
port::LogOwner logOwner() {
  port::LogOwner owner;
  if (auto home = sys::userHomeDir()) {
    owner.home = *home;
    const std::string_view last = fileName(*home);
    if (!last.empty()) owner.names.emplace_back(last);
  }
  if (auto name = sys::userName()) owner.names.push_back(*name);
  return owner;
}

}  // namespace

void App::copyLog(const std::string& path) {
  auto log = sys::readFile(path);
  if (!log) {
    msg = "Could not copy the log: " + log.error().message();
    return;
  }
  const std::string shared = port::sharedLog(*log, logOwner(), nativePathStyle());
  if (auto copied = copyText(shared); !copied) {
    msg = "Could not copy the log: " + copied.error().message();
    return;
  }
  msg = "The log is on the clipboard, with your user name taken out.";
}

}  // namespace recomp::app
