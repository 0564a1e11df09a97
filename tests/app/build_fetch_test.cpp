// Whole builds against the loopback server, stopped after the sources (the fixture manifest's
// setup command is taken away): what is downloaded, what is kept for the next build, and what
// the log says about it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "build_run_fixture.h"
#include "core/paths.h"
#include "net/archive_support.h"
#include "sys/disk_space.h"
#include "sys/file.h"

namespace recomp::app {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* commitB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
constexpr const char* commitC = "cccccccccccccccccccccccccccccccccccccccc";

class BuildFetch : public test::BuildRunFixture {
 protected:
  void SetUp() override {
    server.recordRequests();
    // A second source, at any ref: its archive names the ref as its commit, or for a branch
    // some commit.
    server.routes().Get(R"(/owner/extra/archive/(.+)\.zip)", [this](const httplib::Request& req,
                                                                    httplib::Response& res) {
      const std::string ref = req.matches[1];
      const std::string commit = ref.size() == 40 ? ref : recomp::test::archiveCommit;
      res.set_content(
          recomp::test::zipBytes(tmp.path("extra.zip"), {{"extra-x/data.txt", ref}}, commit),
          "application/zip");
    });
    server.routes().Get(R"(/busy/.*)",
                        [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    BuildRunFixture::SetUp();
    serveSetup("never run\n");
    a.m.Setup.clear();
    a.keepDir = keepDir;
  }

  // Builds until the sources are in place; the build then stops for want of a setup command.
  void buildSources() {
    runToEnd();
    ASSERT_THAT(a.reason, HasSubstr("no setup command")) << transcript();
  }

  std::vector<std::string> keptFiles() const { return recomp::test::tree(keepDir); }

  // What the server answers for the pinned commit from now on.
  void serveBytes(std::string bytes) {
    std::lock_guard lock{serverMu};
    archive = std::move(bytes);
  }

  const std::string commit{port::commit};
  const std::string portArchive = "/owner/port/archive/" + commit + ".zip";
  const std::string keptPort = "owner%2Fport-" + commit + ".zip";
  std::string keepDir = tmp.path("cache/forgeway/archives");
};

TEST_F(BuildFetch, ASecondBuildOfTheCommitRequestsNothing) {
  buildSources();
  const std::string first = buildLog();
  EXPECT_THAT(first, HasSubstr("\nDownloading owner/port (" + commit + ")\n"));
  EXPECT_TRUE(std::regex_search(
      first, std::regex(R"(\nowner/port: \d+ bytes, downloaded in \d+s, unpacked in \d+s\n)")))
      << first;
  EXPECT_THAT(keptFiles(), ElementsAre(keptPort));

  buildSources();
  EXPECT_THAT(server.requests(), ElementsAre(portArchive));
  const std::string second = buildLog();
  EXPECT_THAT(second, HasSubstr("\nDownloading owner/port (" + commit +
                                ") (kept from an earlier download)\n"));
  EXPECT_TRUE(
      std::regex_search(second, std::regex(R"(\nowner/port: \d+ bytes, unpacked in \d+s\n)")))
      << second;
  EXPECT_EQ(test::readAll(joinPath({tmp.path("root"), "port", scriptName})), "never run\n");
  std::lock_guard lock{a.mu};
  EXPECT_EQ(a.transcript.stepText, "Unpacking owner/port: 1 of 1 file");
  EXPECT_EQ(a.fetchShare, 1.0);
}

TEST_F(BuildFetch, ADamagedKeptArchiveIsReplaced) {
  tmp.write("cache/forgeway/archives/" + keptPort, "the first half of an archive");
  buildSources();
  EXPECT_THAT(server.requests(), ElementsAre(portArchive));
  EXPECT_THAT(buildLog(), HasSubstr("\nDownloading owner/port (" + commit +
                                    ") (kept from an earlier download)\n"
                                    "The kept archive failed a check and was removed: zip: "));
  EXPECT_THAT(buildLog(), HasSubstr("\nDownloading owner/port (" + commit + ")\n"));
  EXPECT_EQ(test::readAll(joinPath({keepDir, keptPort})), archive);
  EXPECT_EQ(test::readAll(joinPath({tmp.path("root"), "port", scriptName})), "never run\n");
}

TEST_F(BuildFetch, ABranchIsDownloadedEveryTime) {
  a.m.Sources = {{"owner/extra", "main", "extra"}};
  buildSources();
  buildSources();
  EXPECT_THAT(server.requests(), ElementsAre(portArchive, "/owner/extra/archive/main.zip",
                                             "/owner/extra/archive/main.zip"));
  EXPECT_THAT(keptFiles(), ElementsAre(keptPort));
}

// A further source a few folders down, where an earlier setup left a link to a folder outside
// the root: the link is replaced by a folder, and nothing lands outside.
TEST_F(BuildFetch, AFurtherSourcesFoldersFollowNoLink) {
  const std::string outside = tmp.mkdir("outside");
  std::filesystem::create_directories(tmp.path("root"));
  std::error_code e;
  std::filesystem::create_directory_symlink(outside, tmp.path("root/tools"), e);
  if (e || !std::filesystem::is_symlink(tmp.path("root/tools"))) {
    GTEST_SKIP() << "no symbolic links on this system";
  }
  a.m.Sources = {{"owner/extra", "main", "tools/extra"}};
  buildSources();
  EXPECT_TRUE(recomp::test::tree(outside).empty());
  EXPECT_FALSE(std::filesystem::is_symlink(tmp.path("root/tools")));
  EXPECT_EQ(recomp::test::readAll(tmp.path("root/tools/extra/data.txt")), "main");
}

TEST_F(BuildFetch, TheCacheHoldsOneCommitOfEachSource) {
  a.m.Sources = {{"owner/extra", commitB, "extra"}};
  buildSources();
  EXPECT_THAT(keptFiles(), ElementsAre("owner%2Fextra-" + std::string{commitB} + ".zip", keptPort));
  a.m.Sources = {{"owner/extra", commitC, "extra"}};
  buildSources();
  EXPECT_THAT(keptFiles(), ElementsAre("owner%2Fextra-" + std::string{commitC} + ".zip", keptPort));
  EXPECT_EQ(test::readAll(joinPath({tmp.path("root"), "extra", "data.txt"})), commitC);
  EXPECT_THAT(server.requests(),
              ElementsAre(portArchive, "/owner/extra/archive/" + std::string{commitB} + ".zip",
                          "/owner/extra/archive/" + std::string{commitC} + ".zip"));
}

// A folder that holds a working copy is left as it is and said so.
TEST_F(BuildFetch, AWorkingCopyIsNamedInTheLog) {
  tmp.mkdir("root/port/.git");
  buildSources();
  EXPECT_THAT(server.requests(), ::testing::IsEmpty());
  EXPECT_THAT(buildLog(), HasSubstr("\nDownloading owner/port (" + commit +
                                    ")\nowner/port: a working copy is there, left as it is\n"));
}

// Each way a source can fail stops the build with a reason that names what failed.
TEST_F(BuildFetch, EachFaultIsNamedForWhatItIs) {
  const std::string buildDir = a.repoDir();
  const std::string otherCommit = "fedcba9876543210fedcba9876543210fedcba98";
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::string reason;  // "…" at its end: the rest is the system's words
  } cases[] = {
      {"a status of 404", [this] { a.archiveBase = server.base() + "/gone"; },
       "Could not download owner/port. Check the internet connection and try again."},
      {"a page instead of an archive", [this] { serveBytes("<html>sign in</html>"); },
       "The archive of owner/port is damaged (not a zip archive). Try again to download it "
       "afresh."},
      {"another commit's archive",
       [&, this] {
         serveBytes(recomp::test::zipBytes(tmp.path("other.zip"), {{"port-main/setup.sh", "other"}},
                                           otherCommit));
       },
       "The archive downloaded for owner/port is not its source at " + commit +
           ", so nothing of it was used."},
      {"a file where the build folder must go", [&, this] { tmp.write("root/port", "a file"); },
       "Could not write to " + buildDir + ": …"},
      {"too little room for the build",
       [this] {
         a.m.SetupSpace = 5'000'000'000;
         a.diskSpace = [](std::string_view) -> Result<sys::DiskSpace> {
           return sys::DiskSpace{.drive = "D:", .free = 1000};
         };
       },
       "Not enough free space on D: for owner/port: 5.00 GB needed, 1 kB free."},
  };
  const std::string good = archive;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(tmp.path("root"));
    std::filesystem::remove_all(keepDir);
    serveBytes(good);
    a.archiveBase = server.base();
    a.m.SetupSpace = 0;
    a.diskSpace = sys::diskSpace;
    c.arrange();
    runToEnd();
    EXPECT_EQ(a.scr, screenFail);
    if (c.reason.ends_with("…")) {
      EXPECT_THAT(a.reason, ::testing::StartsWith(c.reason.substr(0, c.reason.size() - 3)));
      EXPECT_GT(a.reason.size(), c.reason.size());
    } else {
      EXPECT_EQ(a.reason, c.reason);
    }
    EXPECT_THAT(transcript(), Not(HasSubstr("no setup command")));
  }
}

// A kept archive is the next build's whatever happens at the destination: only its own
// damage removes it.
TEST_F(BuildFetch, AKeptArchiveStaysWhenTheDestinationFails) {
  buildSources();
  const std::string kept = joinPath({keepDir, keptPort});
  const struct {
    const char* what;
    std::function<void()> arrange, undo;
  } cases[] = {
      {"too little room",
       [this] {
         a.diskSpace = [](std::string_view) -> Result<sys::DiskSpace> {
           return sys::DiskSpace{.drive = "D:", .free = 0};
         };
       },
       [this] { a.diskSpace = sys::diskSpace; }},
      {"a file where the build folder must go",
       [this] {
         std::filesystem::remove_all(tmp.path("root/port"));
         tmp.write("root/port", "a file");
       },
       [this] { std::filesystem::remove(tmp.path("root/port")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    runToEnd();
    EXPECT_EQ(a.scr, screenFail);
    EXPECT_THAT(a.reason, Not(HasSubstr("no setup command")));
    EXPECT_EQ(test::readAll(kept), archive);
    c.undo();
  }
  buildSources();
  EXPECT_THAT(server.requests(), ElementsAre(portArchive));
}

// The downloads of installers that were killed are removed by the next build; the one that
// another installer is writing stays.
TEST_F(BuildFetch, ABuildRemovesOnlyAbandonedDownloads) {
  tmp.mkdir("cache/forgeway/archives");
  const std::string abandoned = tmp.write("cache/forgeway/archives/recomp-1.part", "half");
  auto live = sys::File::createHeldTemp(keepDir, "recomp-", ".part");
  ASSERT_TRUE(live) << live.error().message();
  buildSources();
  EXPECT_THAT(keptFiles(), ElementsAre(keptPort, std::string{fileName(live->path())}));
}

// A server that stays busy: each attempt's cause in the transcript, the wait on the progress
// screen, and a reason that names the attempts and the last cause.
TEST_F(BuildFetch, AfterTheLastAttemptTheReasonNamesThemAndTheLastCause) {
  a.fetchRetry.waits = {std::chrono::milliseconds{0}, std::chrono::milliseconds{0},
                        std::chrono::milliseconds{0}};
  a.archiveBase = server.base() + "/busy";
  runToEnd();
  EXPECT_EQ(a.scr, screenFail);
  EXPECT_EQ(a.reason,
            "Could not download owner/port in 4 attempts (the last: 503 Service Unavailable). "
            "Check the internet connection and try again.");
  const std::string busy = "downloading owner/port: 503 Service Unavailable\n";
  std::string expected;
  for (int i = 0; i < 4; ++i)
    expected += busy;
  EXPECT_THAT(transcript(), HasSubstr(expected));
  std::lock_guard lock{a.mu};
  EXPECT_EQ(a.transcript.stepText, "Connection lost. Trying again in 0 s (attempt 4 of 4)");
}

}  // namespace
}  // namespace recomp::app
