// The Windows hold's way to the system, which tests replace to see what it asks.
#pragma once

#include <windows.h>

#include <functional>

#include "sys/awake_hold.h"

namespace recomp::sys {

// SetThreadExecutionState or a stand-in for it.
using ExecutionStateCall = std::function<EXECUTION_STATE(EXECUTION_STATE)>;

// The calling thread asks for the system to stay awake through `call`, and the hold gives that
// up through the same call.
Result<AwakeHold> holdAwakeThrough(ExecutionStateCall call);

}  // namespace recomp::sys
