// The diagnostic log, launcher.log: one line per event, appended, never rotated.
#pragma once

#include <string>
#include <string_view>

namespace recomp::port {

// Full path of launcher.log: <configuration folder, else temporary folder>/forgeway/launcher.log.
// Creates the folder on every call (failures ignored).
std::string logPath();

// Appends "<local RFC 3339 time> <message>\n" in one write, the message escaped as by
// `logText`: whatever it names cannot add a line. Never fails visibly; callable from any thread.
void note(std::string_view message);

// The same entry followed by `lines` (a stack trace), one indented line each: escaped alike and
// begun with two spaces, so that none can pass for an entry of its own.
void note(std::string_view message, std::string_view lines);

}  // namespace recomp::port
