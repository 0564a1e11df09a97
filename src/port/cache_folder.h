// Where the installer keeps what it may download again but would rather not.
#pragma once

#include <string>

namespace recomp::port {

// The folder of kept source archives: "forgeway/archives" in the user's cache folder; "" (keep
// none) when the system names no cache folder.
std::string archiveKeepDir();

}  // namespace recomp::port
