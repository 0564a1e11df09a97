// The crash report's zone offsets against the system's own local time.
#include <gtest/gtest.h>
#include <time.h>

#include "app/fatal_report.h"
#include "support/temp_dir.h"
#include "sys/clock.h"

namespace recomp::app {
namespace {

TEST(ZoneOffsets, FollowTheSystemsZoneAcrossASummerTimeChange) {
  const auto offsetAt = [](long long t) { return sys::localTime(t).offsetSeconds; };
  [&] {
    // Central European rules, written out so that no zone database is needed.
    const test::EnvOverride zone{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
    ::tzset();
    for (const long long now : {1'742'500'000LL /* March */, 1'760'000'000LL /* October */}) {
      const ZoneOffsets offsets = ZoneOffsets::around(now, offsetAt);
      for (long long t = now; t < now + 60LL * 86400; t += 1800)
        ASSERT_EQ(offsets.at(t), offsetAt(t)) << t;
    }
  }();
  ::tzset();
}

}  // namespace
}  // namespace recomp::app
