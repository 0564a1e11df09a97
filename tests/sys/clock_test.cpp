/*
 * Checks the RFC 3339 text of a local time, and the count of seconds from 1970 both at fixed dates
 * and through the machine's own time zone.
 */
#include "sys/clock.h"

#include <gtest/gtest.h>

namespace recomp::sys {
namespace {

TEST(Clock, FormatsRfc3339WithTheOffset) {
  struct Case {
    LocalTime t;
    const char* want;
  };
  const Case cases[] = {
      {{2025, 3, 1, 14, 5, 9, 3600}, "2025-03-01T14:05:09+01:00"},
      {{2025, 3, 1, 14, 5, 9, 0}, "2025-03-01T14:05:09Z"},
      {{1999, 12, 31, 23, 59, 59, -(3 * 3600 + 30 * 60)}, "1999-12-31T23:59:59-03:30"},
      {{2024, 6, 30, 0, 0, 0, 5 * 3600 + 45 * 60}, "2024-06-30T00:00:00+05:45"},
      {{812, 1, 2, 3, 4, 5, 14 * 3600}, "0812-01-02T03:04:05+14:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatRfc3339(c.t), c.want);
}

TEST(Clock, CivilSecondsMatchKnownInstants) {
  EXPECT_EQ(civilSeconds(1970, 1, 1, 0, 0, 0), 0);
  // Day 11017: 10957 days up to 1 January 2000, then 31 + 29, since 2000 has a leap day.
  EXPECT_EQ(civilSeconds(2000, 3, 1, 0, 0, 0), 951868800);
  EXPECT_EQ(civilSeconds(2024, 2, 29, 12, 0, 1), 1709208001);
  EXPECT_EQ(civilSeconds(1969, 12, 31, 23, 59, 59), -1);
}

TEST(Clock, LocalTimeRoundTripsThroughItsOffset) {
  const std::time_t t = 1741000000;
  const LocalTime lt = localTime(t);
  // The fields hold local time, so at +01:00 their count is 3600 too high until the offset is
  // taken off.
  EXPECT_EQ(
      civilSeconds(lt.year, lt.month, lt.day, lt.hour, lt.minute, lt.second) - lt.offsetSeconds, t);
}

}  // namespace
}  // namespace recomp::sys
