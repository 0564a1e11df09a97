// The per-build log's file name: <repository name>-<YYYYMMDD-HHMMSS>.log, so that the logs
// of a build root sort by their builds' starts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sys/clock.h"

namespace recomp::port {

// The name for a build of `repo` started at `start` (local time). While `taken` says a name is
// in use (a build started in the same second may still be writing to it), the next one gets
// -2, -3, … before ".log"; after -99 that name stands, taken or not.
std::string buildLogName(std::string_view repo, const sys::LocalTime& start,
                         const std::function<bool(const std::string&)>& taken);

}  // namespace recomp::port
