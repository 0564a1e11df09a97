#include "net/kept_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "net/archive_support.h"
#include "support/temp_dir.h"

namespace recomp::net {
namespace {

using ::testing::ElementsAre;

constexpr std::string_view commit = "0123456789abcdef0123456789abcdef01234567";

TEST(KeptArchive, CommitIds) {
  EXPECT_TRUE(isCommitId(commit));
  EXPECT_TRUE(isCommitId("0123456789ABCDEF0123456789ABCDEF01234567"));
  EXPECT_FALSE(isCommitId("main"));
  EXPECT_FALSE(isCommitId(commit.substr(1)));
  EXPECT_FALSE(isCommitId(std::string{commit} + "0"));
  EXPECT_FALSE(isCommitId("g123456789abcdef0123456789abcdef01234567"));
}

// The repository comes from the manifest: nothing in it may make the name leave the folder.
TEST(KeptArchive, NamesStayOneFileInTheFolder) {
  const std::string tail = "-" + std::string{commit} + ".zip";
  const struct {
    std::string repo;
    std::string name;
  } cases[] = {
      {"owner/port", "owner%2Fport"},
      {"Owner.x/port_2-b", "Owner.x%2Fport_2-b"},
      {"../../etc", "..%2F..%2Fetc"},
      {"..", ".."},
      {"a\\b", "a%5Cb"},
      {"C:/x", "C%3A%2Fx"},
      {"a b%2F", "a%20b%252F"},
      {"owner/n\xC3\xA4me", "owner%2Fn%C3%A4me"},
      {std::string{"a\0b", 3}, "a%00b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.repo);
    EXPECT_EQ(keptArchiveName(c.repo, commit), c.name + tail);
  }
  // One commit, however its digits are written; repositories that a plain replacement of "/"
  // would mix up stay apart.
  EXPECT_EQ(keptArchiveName("o/p", "0123456789ABCDEF0123456789ABCDEF01234567"),
            keptArchiveName("o/p", commit));
  EXPECT_NE(keptArchiveName("a/b_c", commit), keptArchiveName("a_b/c", commit));
  EXPECT_NE(keptArchiveName("a/b", commit), keptArchiveName("a%2Fb", commit));
}

TEST(KeptArchive, OnlyCommitsAreKept) {
  for (const std::string_view ref : {"main", "v1.2.0", "", "0123456789abcdef", "HEAD"})
    EXPECT_EQ(keptArchiveName("owner/port", ref), std::nullopt) << ref;
}

TEST(KeptArchive, RemovingTheOthersSparesOtherRepositoriesAndOtherFiles) {
  test::TempDir tmp;
  const std::string other = "fedcba9876543210fedcba9876543210fedcba98";
  const std::string keep = keptArchiveName("owner/port", commit).value_or("none");
  tmp.write(keep);
  tmp.write(keptArchiveName("owner/port", other).value_or("none"));
  tmp.write(keptArchiveName("owner/port2", other).value_or("none"));  // its name begins the same
  tmp.write(keptArchiveName("owner", other).value_or("none"));
  tmp.write("owner%2Fport-main.zip");
  tmp.write("recomp-x1y2.part");
  tmp.mkdir("owner%2Fport-" + std::string{commit}.replace(0, 1, "f") + ".zip");
  removeOtherKeptArchives(tmp.path(), "owner/port", keep);
  EXPECT_THAT(
      test::tree(tmp.path()),
      ElementsAre("owner%2Fport-0123456789abcdef0123456789abcdef01234567.zip",
                  "owner%2Fport-f123456789abcdef0123456789abcdef01234567.zip/",
                  "owner%2Fport-main.zip",
                  "owner%2Fport2-fedcba9876543210fedcba9876543210fedcba98.zip",
                  "owner-fedcba9876543210fedcba9876543210fedcba98.zip", "recomp-x1y2.part"));
}

}  // namespace
}  // namespace recomp::net
