// Text that the logs echo from elsewhere (paths, names, tags, the messages that carry them),
// made unable to end its line or to begin a forged one.
#pragma once

#include <string>
#include <string_view>

namespace recomp::port {

// `text` with every control character written as an escape: \n, \r and \t, \xHH for the other
// C0 characters and DEL, \u0080 to \u009f for the C1 ones, and \xHH for a byte that is no part
// of valid UTF-8. Everything else stays as it is, backslashes included, so Windows paths read
// as they are.
std::string logText(std::string_view text);

// `text` as one whole line of a log: escaped as by `logText` and ending in a line feed (a final
// line feed of `text` is that one, not escaped).
std::string logLine(std::string_view text);

}  // namespace recomp::port
