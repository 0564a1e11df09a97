// The ways the program ends abnormally: the fatal stop and the panic guard.
#pragma once

#include <string_view>

#include "core/error.h"

namespace recomp::app {

// Logs "stopped: <message>", writes the message to standard error, shows it in the error box
// with the log's path, and ends the process at once with status 1 (no clean-up, no waiting).
[[noreturn]] void fatal(const Error& e);

// A panic: logs "panic: <value>\n<stack trace of this thread>", then makes the fatal stop with
// `value` as the error's message.
[[noreturn]] void panic(std::string_view value);

// Installs the panic guard for the main flow: an exception that no code catches, and a fatal
// signal (or on Windows an unhandled structured exception), end in `panic`.
void installGuard();

}  // namespace recomp::app
