// The local wall-clock time, for log entries.
#pragma once

#include <ctime>
#include <string>

namespace recomp::sys {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int offsetSeconds = 0;  // local time minus UTC
};

// The local time of `t` (whole seconds) with the zone's offset at that moment.
LocalTime localTime(std::time_t t);

// RFC 3339 with whole seconds: 2025-03-01T14:05:09+01:00, or ...Z at offset zero.
std::string formatRfc3339(const LocalTime& t);

// Seconds since 1970-01-01 of a civil date and time taken as UTC.
long long civilSeconds(int year, int month, int day, int hour, int minute, int second);

}  // namespace recomp::sys
