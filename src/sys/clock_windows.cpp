/*
 * Breaks a time into local calendar fields, or gives the defaults when the system cannot convert
 * it.
 */
#include <time.h>

#include "sys/clock.h"

namespace recomp::sys {

LocalTime localTime(std::time_t t) {
  struct tm tm {};
  if (localtime_s(&tm, &t) != 0) return LocalTime{};
  LocalTime out{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  // Local fields read as UTC differ from `t` by the offset: 14:00 local at 13:00 UTC gives 3600.
  out.offsetSeconds = static_cast<int>(
      civilSeconds(out.year, out.month, out.day, out.hour, out.minute, out.second) - t);
  return out;
}

}  // namespace recomp::sys
