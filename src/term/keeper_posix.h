// Starting a command under a keeper: a process of ours that leads the command's session and
// adopts every orphaned descendant of the command (a child subreaper), so that a daemon whose
// parent has exited and which started a session of its own is still a descendant of the keeper
// and Kill still finds it. The keeper reaps every process it adopts and exits with the command's
// code once the command has ended.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::term {

// The terminal type every command is told it runs on, whatever ours is (a program started from
// a terminal and one started from the desktop must see the same): a terminal without cursor
// movement, so build tools print one line per step, each ending in a line feed, instead of
// redrawing a status line with CR, and leave out colour the transcript would drop anyway.
inline constexpr std::string_view terminalType = "dumb";

// Starts `path` (a full path) with `args` in `dir` (the current folder when empty), on the
// terminal `terminal`, which becomes the session's controlling terminal and the command's
// standard streams. The command has default signal handling, nothing blocked, and inherits the
// environment, with TERM set to terminalType, and no other descriptor. Returns the keeper's id;
// waiting for the keeper gives the command's exit status, or 128 + the signal's number for a
// command that a signal ended. On failure nothing is left running.
Result<pid_t> startKept(const std::string& path, std::span<const std::string> args,
                        std::string_view dir, const std::string& terminal);

}  // namespace recomp::term
