// The crash report's heap-free text: the writer, the time stamps and the entries.
#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <string>

#include "sys/clock.h"

namespace recomp::app {
namespace {

// Checks crash text exactly, from single characters up to whole log entries, each written into a
// small array on the stack. The entries are built from the pieces the earlier tests cover: cut
// text, padded numbers, time stamps and zone offsets. Times and offsets are passed in as
// arguments, so no result depends on the clock or the zone of the machine.
TEST(FixedText, CutsWhatDoesNotFitAndStillEndsItsLine) {
  std::array<char, 8> storage{};
  FixedText text{storage};
  text << "0123456789";
  EXPECT_EQ(text.view(), "01234567");
  // The storage is full with eight characters, so the line end replaces the last one, the 7,
  // instead of being dropped.
  EXPECT_EQ(text.endLine().view(), "0123456\n");
  text.clear();
  text << "ab";
  EXPECT_EQ(text.endLine().view(), "ab\n");
  EXPECT_EQ(std::string{text.terminated()}, "ab\n");
  // The three characters already there and these five fill the storage exactly, so terminated()
  // gives up the g for its NUL.
  text << "cdefg";
  EXPECT_EQ(std::string{text.terminated()}, "ab\ncdef") << "the NUL takes the last place";
}

TEST(FixedText, WritesNumbers) {
  struct Case {
    long long value;
    int width;
    std::string_view text;
  };
  // The width counts digits and not the sign, so -42 at width 4 becomes -0042, and a longer number
  // is never cut. LLONG_MIN has no positive counterpart in long long, so plain negation would
  // overflow.
  for (const Case& c :
       {Case{0, 0, "0"}, Case{7, 2, "07"}, Case{2025, 4, "2025"}, Case{12345, 2, "12345"},
        Case{-5, 0, "-5"}, Case{-42, 4, "-0042"}, Case{LLONG_MAX, 0, "9223372036854775807"},
        Case{LLONG_MIN, 0, "-9223372036854775808"}}) {
    std::array<char, 32> storage{};
    FixedText text{storage};
    EXPECT_EQ(text.decimal(c.value, c.width).view(), c.text);
  }
  std::array<char, 64> storage{};
  FixedText text{storage};
  text.hex(0);
  text << ' ';
  text.hex(0x7f3a'0000'12abULL);
  text << ' ';
  // With a width of 8 the digits are padded after the 0x, while a zero without a width still gets
  // one digit.
  text.hex(0xc0000005, 8) << ' ';
  text.hex(0xfd, 8);
  EXPECT_EQ(text.view(), "0x0 0x7f3a000012ab 0xc0000005 0x000000fd");
}

TEST(Rfc3339, FormatsUtcTimesAtAnyOffset) {
  struct Case {
    long long t;
    int offset;
    std::string_view text;
  };
  // The offset is added before the date is split into fields, so it can change the day: 1740837909
  // is 14:05:09 UTC, and 45900 seconds (12:45) more give 02:50:09 on the next day. Times before
  // 1970 must round down, or -1 would not land on the last second of 1969.
  for (const Case& c : {
           Case{0, 0, "1970-01-01T00:00:00Z"},
           Case{-1, 0, "1969-12-31T23:59:59Z"},
           Case{0, -3600, "1969-12-31T23:00:00-01:00"},
           Case{951782400, 0, "2000-02-29T00:00:00Z"},
           Case{1740837909, 3600, "2025-03-01T15:05:09+01:00"},
           Case{1740837909, -19800, "2025-03-01T08:35:09-05:30"},
           Case{1740837909, 45900, "2025-03-02T02:50:09+12:45"},
           Case{4102444799, 0, "2099-12-31T23:59:59Z"},
       }) {
    std::array<char, 64> storage{};
    FixedText text{storage};
    appendRfc3339(text, c.t, c.offset);
    EXPECT_EQ(text.view(), c.text) << c.t;
  }
}

// The range runs from 1900 to 2200, so it holds the leap year 2000 as well as 1900 and 2100, which
// are not leap years.
TEST(Rfc3339, AgreesWithTheLogsOwnFormatterOverCenturies) {
  // A day and a few hours apart at each step, so every month, leap day and hour turns up.
  for (long long t = -2'208'988'800; t < 7'258'118'400; t += 86400 * 3 + 3607) {
    std::array<char, 64> storage{};
    FixedText text{storage};
    appendRfc3339(text, t, 0);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(std::sscanf(std::string{text.view()}.c_str(), "%d-%d-%dT%d:%d:%dZ", &y, &mo, &d, &h,
                          &mi, &s),
              6);
    // Converting the parsed fields back to seconds checks the calendar itself, not just that two
    // formatters agree.
    ASSERT_EQ(sys::civilSeconds(y, mo, d, h, mi, s), t) << text.view();
    ASSERT_EQ(text.view(), sys::formatRfc3339({y, mo, d, h, mi, s, 0}));
  }
}

TEST(ZoneOffsets, KnowsTheNextChangeOfTheZone) {
  constexpr long long now = 1'742'500'000;     // 2025-03-20
  constexpr long long change = 1'743'296'400;  // 2025-03-30T01:00:00Z
  int asked = 0;
  // The change lies 796400 seconds ahead, a little over nine days. About ten daily steps find the
  // day, and some 17 halvings of its 86400 seconds find the second, well below the limit of 40.
  const auto zone = ZoneOffsets::around(now, [&](long long t) {
    ++asked;
    return t < change ? 3600 : 7200;
  });
  EXPECT_EQ(zone.at(now), 3600);
  EXPECT_EQ(zone.at(change - 1), 3600);
  // The second of the change already belongs to the new offset.
  EXPECT_EQ(zone.at(change), 7200);
  EXPECT_EQ(zone.at(change + 200LL * 86400), 7200);
  EXPECT_LT(asked, 40) << "a day at a time, then halving";

  // A zone that never changes must keep its offset for times far beyond any search.
  const auto fixed = ZoneOffsets::around(now, [](long long) { return -18000; });
  EXPECT_EQ(fixed.at(now), -18000);
  EXPECT_EQ(fixed.at(now + 1000LL * 86400), -18000);
}

TEST(CrashEntries, HaveTheLogsFormat) {
  const auto zone = ZoneOffsets::around(0, [](long long) { return 3600; });
  std::array<char, 256> storage{};
  FixedText text{storage};
  // A frame with a module prints as name+offset, one without a module as the bare address.
  const std::array frames{sys::CrashFrame{"libc.so.6", 0x3c050},
                          sys::CrashFrame{nullptr, 0x7ffd'1234'5678}};
  appendPanicEntry(text, 1740837909, zone, "signal SIGSEGV: segmentation violation", frames);
  EXPECT_EQ(text.view(),
            "2025-03-01T15:05:09+01:00 panic: signal SIGSEGV: segmentation violation\n"
            "  libc.so.6+0x3c050\n"
            "  0x7ffd12345678\n");
  text.clear();
  appendStopEntry(text, 1740837909, zone, "signal SIGABRT: aborted");
  EXPECT_EQ(text.view(), "2025-03-01T15:05:09+01:00 stopped: signal SIGABRT: aborted\n");
  text.clear();
  appendBoxText(text, "it broke", "/home/u/.config/forgeway/launcher.log");
  EXPECT_EQ(text.view(),
            "The installer stopped: it broke\n\nDetails: /home/u/.config/forgeway/launcher.log");
}

TEST(CrashEntries, ALongTraceIsCutButTheEntryEndsItsLine) {
  std::array<char, 64> storage{};
  FixedText text{storage};
  // The stamp takes at least 20 characters, so the first line alone needs 66 or more and fills the
  // 64 before any frame; the line end must still get the last place.
  const std::array<sys::CrashFrame, 20> frames{};
  appendPanicEntry(text, 0, ZoneOffsets{}, "signal SIGSEGV: segmentation violation", frames);
  EXPECT_EQ(text.view().size(), storage.size());
  EXPECT_EQ(text.view().back(), '\n');
}

}  // namespace
}  // namespace recomp::app
