// The diagnostic log, launcher.log: one line per event, appended, never rotated.
#pragma once

#include <string>
#include <string_view>

namespace recomp::port {

// Full path of launcher.log: <configuration folder, else temporary folder>/forgeway/launcher.log.
// Creates the folder on every call (failures ignored).
std::string logPath();

// Appends "<local RFC 3339 time> <message>\n" in one write. Never fails visibly; callable from
// any thread.
void note(std::string_view message);

}  // namespace recomp::port
