// What a source's fetch puts on the progress screen, with the clock given by the test.
#include "app/build_fetch_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>

#include "app/app.h"

namespace recomp::app {
namespace {

using namespace std::chrono_literals;

// The digit groups' thin spaces written "_".
std::string spaced(std::string text) {
  // U+2009 takes three bytes in UTF-8, hence the 3 in the replace; the next search resumes at the
  // "_" just written, which cannot match again.
  for (auto at = text.find("\u2009"); at != std::string::npos; at = text.find("\u2009", at))
    text.replace(at, 3, "_");
  return text;
}

class FetchProgressTest : public ::testing::Test {
 protected:
  // The same number that `progress` is given below: updates reach the screen only while the two
  // agree.
  FetchProgressTest() { a.generation = 7; }

  // The step text and the bar's share as the screen would read them.
  std::pair<std::string, double> shown() {
    std::lock_guard lock{a.mu};
    return {spaced(a.transcript.stepText), a.fetchShare};
  }

  App a;
  // Initialized before the constructor's body sets the generation to 7, so creating it does not
  // count as a source: the number is still 0 when a test begins.
  FetchProgress progress{a, 7, "owner/port"};
  const FetchProgress::Clock::time_point t0{std::chrono::hours(1)};
};

TEST_F(FetchProgressTest, ADownloadWithAKnownSize) {
  progress.origin(false);
  EXPECT_EQ(shown(), std::make_pair(std::string{"Downloading owner/port"}, 0.0));
  progress.downloaded(1'000'000, 8'000'000, t0);  // the first figures show at once
  // One eighth of the download, halved because downloading fills only the first half of the
  // source's share: 0.125 / 2 = 0.0625.
  EXPECT_EQ(shown(), std::make_pair(std::string{"Downloading owner/port: 1.0 of 8.0 MB"}, 0.0625));
  progress.downloaded(1'500'000, 8'000'000, t0 + 100ms);  // too soon
  EXPECT_EQ(shown().first, "Downloading owner/port: 1.0 of 8.0 MB");
  progress.downloaded(2'000'000, 8'000'000, t0 + 250ms);  // no rate over a quarter second
  EXPECT_EQ(shown(), std::make_pair(std::string{"Downloading owner/port: 2.0 of 8.0 MB"}, 0.125));
  // The rate is measured from the first figures, not the last ones shown: 4.0 - 1.0 MB over the
  // second since t0 gives 3.0 MB/s.
  progress.downloaded(4'000'000, 8'000'000, t0 + 1000ms);
  EXPECT_EQ(shown(),
            std::make_pair(std::string{"Downloading owner/port: 4.0 of 8.0 MB, 3.0 MB/s"}, 0.25));
  progress.downloaded(8'000'000, 8'000'000, t0 + 1010ms);  // the end shows whenever it comes
  EXPECT_EQ(shown().second, 0.5);  // the download is the first half of the source
}

TEST_F(FetchProgressTest, ADownloadWithoutASizeLeavesTheBarAlone) {
  progress.origin(false);
  progress.downloaded(500'000, 0, t0);
  // A total of 0 stands for an unknown size, so the share stays at 0.0 while the rate still works:
  // 5.5 - 0.5 MB in 1 s.
  progress.downloaded(5'500'000, 0, t0 + 1s);
  EXPECT_EQ(shown(), std::make_pair(std::string{"Downloading owner/port: 5.5 MB, 5.0 MB/s"}, 0.0));
}

TEST_F(FetchProgressTest, UnpackingShowsFilesAtOnceThenAFewTimesASecond) {
  progress.origin(false);
  progress.downloaded(100, 0, t0);
  progress.unpacked(0, 20'000, t0 + 1ms);  // a new stage: at once
  EXPECT_EQ(shown(), std::make_pair(std::string{"Unpacking owner/port: 0 of 20_000 files"}, 0.5));
  // 199 ms after the last figures shown, so held back; the call at 300 ms comes 299 ms after them
  // and shows.
  progress.unpacked(100, 20'000, t0 + 200ms);
  EXPECT_EQ(shown().first, "Unpacking owner/port: 0 of 20_000 files");
  progress.unpacked(8'412, 20'000, t0 + 300ms);
  EXPECT_EQ(shown().first, "Unpacking owner/port: 8_412 of 20_000 files");
  // Only 10 ms later, but the last file shows at once, as the end of a download does.
  progress.unpacked(20'000, 20'000, t0 + 310ms);
  EXPECT_EQ(shown(),
            std::make_pair(std::string{"Unpacking owner/port: 20_000 of 20_000 files"}, 1.0));
}

TEST_F(FetchProgressTest, AKeptArchiveIsUnpackedWithoutADownload) {
  progress.origin(true);
  EXPECT_EQ(shown(), std::make_pair(std::string{"Unpacking owner/port"}, 0.5));
  progress.unpacked(0, 3, t0);
  EXPECT_EQ(shown().first, "Unpacking owner/port: 0 of 3 files");
}

TEST_F(FetchProgressTest, EachSourceInTurnCountsTheOnesBeforeItAsInPlace) {
  const auto number = [this] {
    std::lock_guard lock{a.mu};
    return a.sourceNumber;
  };
  EXPECT_EQ(number(), 0u);
  {
    FetchProgress first{a, 7, "owner/port"};
    first.unpacked(1, 1, t0);
    EXPECT_EQ(number(), 1u);
  }
  const FetchProgress second{a, 7, "owner/tools"};
  EXPECT_EQ(number(), 2u);
  // The share starts afresh for the second source, after the first one's unpacking had filled it.
  EXPECT_EQ(shown().second, 0.0);
  const FetchProgress ofAnEarlierBuild{a, 6, "owner/port"};
  EXPECT_EQ(number(), 2u);
}

TEST_F(FetchProgressTest, ANewerBuildsScreenIsLeftAlone) {
  {
    std::lock_guard lock{a.mu};
    a.generation = 8;
    a.transcript.stepText = "Getting the recomp's source";
  }
  progress.origin(false);
  progress.downloaded(1, 2, t0);
  // Had the update counted, 1 of 2 bytes would have moved the share to 0.25.
  EXPECT_EQ(shown(), std::make_pair(std::string{"Getting the recomp's source"}, 0.0));
}

}  // namespace
}  // namespace recomp::app
