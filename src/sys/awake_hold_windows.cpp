// The thread's execution state: "the system is required" until the hold goes, which leaves only
// ES_CONTINUOUS (the thread's earlier state is no concern of the installer's).
#include "sys/awake_hold_windows.h"

#include <fmt/format.h>

#include <utility>

namespace recomp::sys {

Result<AwakeHold> holdAwakeThrough(ExecutionStateCall call) {
  if (call(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) == 0) {
    return fail(fmt::format("SetThreadExecutionState failed with error {}", GetLastError()));
  }
  return AwakeHold{[call = std::move(call)] { (void)call(ES_CONTINUOUS); }};
}

Result<AwakeHold> holdAwake(std::string_view, std::string_view) {
  return holdAwakeThrough(SetThreadExecutionState);
}

}  // namespace recomp::sys
