/*
 * Writes a local time as text and counts the seconds of a calendar date by integer arithmetic
 * alone.
 */
#include "sys/clock.h"

#include <fmt/format.h>

#include <cstdlib>

namespace recomp::sys {

std::string formatRfc3339(const LocalTime& t) {
  std::string out = fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", t.year, t.month, t.day,
                                t.hour, t.minute, t.second);
  if (t.offsetSeconds == 0) return out + "Z";
  // The sign is written separately, so that -1800 gives -00:30 and keeps its minus.
  const int minutes = std::abs(t.offsetSeconds) / 60;
  return out + fmt::format("{}{:02d}:{:02d}", t.offsetSeconds < 0 ? '-' : '+', minutes / 60,
                           minutes % 60);
}

long long civilSeconds(int year, int month, int day, int hour, int minute, int second) {
  // Days from 1970-01-01 in the proleptic Gregorian calendar (era-based day count).
  const long long y = year - (month <= 2 ? 1 : 0);
  // Years start in March here, which puts the leap day last; the division rounds down for negative
  // years too.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  const long long days = era * 146097 + doe - 719468;
  return days * 86400 + hour * 3600LL + minute * 60LL + second;
}

}  // namespace recomp::sys
