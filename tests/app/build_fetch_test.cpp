// Whole builds against the loopback server, stopped after the sources (the fixture manifest's
// setup command is taken away): what is downloaded, what is kept for the next build, and what
// the log says about it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "build_run_fixture.h"
#include "net/archive_support.h"
#include "sys/paths.h"

namespace recomp::app {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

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
  EXPECT_EQ(test::readAll(sys::joinPath({tmp.path("root"), "port", scriptName})), "never run\n");
  std::lock_guard lock{a.mu};
  EXPECT_EQ(a.stepText, "Unpacking owner/port: 1 of 1 file");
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
  EXPECT_EQ(test::readAll(sys::joinPath({keepDir, keptPort})), archive);
  EXPECT_EQ(test::readAll(sys::joinPath({tmp.path("root"), "port", scriptName})), "never run\n");
}

TEST_F(BuildFetch, ABranchIsDownloadedEveryTime) {
  a.m.Sources = {{"owner/extra", "main", "extra"}};
  buildSources();
  buildSources();
  EXPECT_THAT(server.requests(), ElementsAre(portArchive, "/owner/extra/archive/main.zip",
                                             "/owner/extra/archive/main.zip"));
  EXPECT_THAT(keptFiles(), ElementsAre(keptPort));
}

TEST_F(BuildFetch, TheCacheHoldsOneCommitOfEachSource) {
  a.m.Sources = {{"owner/extra", commitB, "extra"}};
  buildSources();
  EXPECT_THAT(keptFiles(), ElementsAre("owner%2Fextra-" + std::string{commitB} + ".zip", keptPort));
  a.m.Sources = {{"owner/extra", commitC, "extra"}};
  buildSources();
  EXPECT_THAT(keptFiles(), ElementsAre("owner%2Fextra-" + std::string{commitC} + ".zip", keptPort));
  EXPECT_EQ(test::readAll(sys::joinPath({tmp.path("root"), "extra", "data.txt"})), commitC);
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

}  // namespace
}  // namespace recomp::app
