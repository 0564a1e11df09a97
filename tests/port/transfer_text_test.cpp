/*
 * Checks the texts shown and logged while a port's source is downloaded and unpacked. Sizes use
 * decimal units, with no decimals for kB, one for MB and two for GB, and file counts are grouped
 * by thin spaces. The progress and log lines are built from these pieces and leave out a total,
 * rate or download time that is not known.
 */
#include "port/transfer_text.h"

#include <gtest/gtest.h>

#include <chrono>

namespace recomp::port {
namespace {

// What the screen shows as U+2009 is written "_" here.
std::string spaced(std::string text) {
  // U+2009 takes three bytes in UTF-8, hence the 3 in the replacement.
  for (auto at = text.find("\u2009"); at != std::string::npos; at = text.find("\u2009", at))
    text.replace(at, 3, "_");
  return text;
}

TEST(TransferText, DigitsInGroupsOfThree) {
  const struct {
    std::uint64_t n;
    const char* want;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1_000"},
               {8412, "8_412"},
               {20000, "20_000"},
               {123456, "123_456"},
               {1234567, "1_234_567"},
               {18446744073709551615u, "18_446_744_073_709_551_615"}};
  for (const auto& c : cases)
    EXPECT_EQ(spaced(groupDigits(c.n)), c.want) << c.n;
}

TEST(TransferText, SizesInDecimalUnits) {
  // The unit is chosen before rounding: 999,999 is below a million and stays in kB, where 999.999
  // rounds to 1000.
  const struct {
    std::uint64_t bytes;
    const char* want;
  } cases[] = {{0, "0 bytes"},          {999, "999 bytes"},        {1000, "1 kB"},
               {12'499, "12 kB"},       {999'999, "1000 kB"},      {1'000'000, "1.0 MB"},
               {64'200'000, "64.2 MB"}, {999'949'999, "999.9 MB"}, {1'250'000'000, "1.25 GB"}};
  for (const auto& c : cases)
    EXPECT_EQ(formatSize(c.bytes), c.want) << c.bytes;
}

TEST(TransferText, Download) {
  EXPECT_EQ(downloadText("owner/port", 23'400'000, 64'200'000, 5'100'000.0),
            "Downloading owner/port: 23.4 of 64.2 MB, 5.1 MB/s");
  // Without a total: the bytes and the rate alone; before the rate is known, the bytes alone.
  EXPECT_EQ(downloadText("owner/port", 23'400'000, 0, 5'100'000.0),
            "Downloading owner/port: 23.4 MB, 5.1 MB/s");
  EXPECT_EQ(downloadText("owner/port", 23'400'000, 0, std::nullopt),
            "Downloading owner/port: 23.4 MB");
  // The received part is in the total's unit, so the two compare at a glance.
  EXPECT_EQ(downloadText("a/b", 400'000, 64'200'000, 850'000.0),
            "Downloading a/b: 0.4 of 64.2 MB, 850 kB/s");
  // Both amounts are rounded in the total's unit: 0.7 kB gives 1 and 1.5 kB gives 2. A rate of
  // zero is still shown, unlike one that is not known.
  EXPECT_EQ(downloadText("a/b", 700, 1500, 0.0), "Downloading a/b: 1 of 2 kB, 0 bytes/s");
}

TEST(TransferText, Unpack) {
  EXPECT_EQ(spaced(unpackText("owner/port", 8412, 20000)),
            "Unpacking owner/port: 8_412 of 20_000 files");
  // The noun follows the total, so one file is singular even when none is unpacked yet.
  EXPECT_EQ(unpackText("owner/port", 0, 1), "Unpacking owner/port: 0 of 1 file");
}

TEST(TransferText, LogLine) {
  using namespace std::chrono;
  EXPECT_EQ(sourceLogLine("owner/port", 64'200'000, seconds(12), milliseconds(3400)),
            "owner/port: 64.2 MB, downloaded in 12s, unpacked in 3s");
  // Without a download time that part of the line is dropped, and from a minute on the time is
  // split, 75 seconds giving 1m15s.
  EXPECT_EQ(sourceLogLine("owner/port", 64'200'000, std::nullopt, seconds(75)),
            "owner/port: 64.2 MB, unpacked in 1m15s");
}

}  // namespace
}  // namespace recomp::port
