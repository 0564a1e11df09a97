#include "port/fetch_reason.h"

#include <gtest/gtest.h>

namespace recomp::port {
namespace {

constexpr const char* commit = "0123456789abcdef0123456789abcdef01234567";

TEST(FetchReason, NamesWhatFailed) {
  const struct {
    const char* what;
    Error error;
    std::string want;
  } cases[] = {
      {"the network", Error{"Get \"https://x\": Could not resolve host: x", Fault::network},
       "Could not download o/r. Check the internet connection and try again."},
      {"a failure that does not say", Error{"http: cannot start a transfer"},
       "Could not download o/r. Check the internet connection and try again."},
      {"a damaged archive", Error{"zip: CRC error", Fault::source},
       "The archive of o/r is damaged (CRC error). Try again to download it afresh."},
      {"another commit's archive",
       Error{"o/r: the archive is not of commit " + std::string{commit}, Fault::source},
       "The archive downloaded for o/r is not its source at " + std::string{commit} +
           ", so nothing of it was used."},
      {"not the source archive",
       Error{"not the source archive of o/r at " + std::string{commit}, Fault::source},
       "The archive downloaded for o/r is not its source at " + std::string{commit} +
           ", so nothing of it was used."},
      {"a full disk, wrapped",
       wrap("downloading o/r",
            Error{"write /c/recomp-1.part: No space left on device", Fault::destination}),
       "Could not write to /c: No space left on device."},
      {"a read-only folder", Error{"mkdir /b/r: Read-only file system", Fault::destination},
       "Could not write to /b/r: Read-only file system."},
      {"words without an operation", Error{"Access is denied", Fault::destination},
       "Could not write to /b/r: Access is denied."},
      {"a cancel", Error{"unpacking: cancelled", Fault::cancelled}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = c.want.find("/c:") != std::string::npos ? "/c" : "/b/r";
    EXPECT_EQ(fetchReason("o/r", commit, c.error, folder), c.want);
  }
}

TEST(FetchReason, AfterSeveralAttemptsTheNetworksSentenceCountsThem) {
  const Error dropped{"Get \"https://x/a.zip\": Recv failure: Connection reset by peer",
                      Fault::network};
  EXPECT_EQ(fetchReason("o/r", commit, dropped, "/b", 4),
            "Could not download o/r in 4 attempts (the last: Connection reset by peer). Check the "
            "internet connection and try again.");
  EXPECT_EQ(fetchReason("o/r", commit, dropped, "/b", 1),
            "Could not download o/r. Check the internet connection and try again.");
  EXPECT_EQ(retryText(std::chrono::seconds{4}, 2, 4),
            "Connection lost. Trying again in 4 s (attempt 2 of 4)");
}

TEST(FetchReason, TooLittleRoomNamesTheDriveWhatIsNeededAndWhatIsFree) {
  EXPECT_EQ(spaceReason("o/r", "C:\\", 6'012'000'000, 1'250'000'000),
            "Not enough free space on C:\\ for o/r: 6.01 GB needed, 1.25 GB free.");
  EXPECT_EQ(spaceReason("o/r", "/home", 4096, 0),
            "Not enough free space on /home for o/r: 4 kB needed, 0 bytes free.");
}

}  // namespace
}  // namespace recomp::port
