// xdg-user-dir as a stand-in on a PATH of our own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "sys/desktop_folders.h"

namespace recomp::sys {
namespace {

namespace fs = std::filesystem;

TEST(DesktopFolders, TheDesktopIsTheExistingFolderThatXdgUserDirNames) {
  test::TempDir tmp;
  // PATH holds this folder alone, so an installed xdg-user-dir is not found. The stubs make do
  // with what the shell has built in.
  const test::EnvOverride path{"PATH", tmp.mkdir("bin")};
  const std::string desk = tmp.mkdir("Desk top");
  struct Case {
    const char* name;
    std::optional<std::string> script;  // xdg-user-dir's body; none: not installed
    // In the DESKTOP case the stub prints /, a folder that exists, for any other argument, so only
    // the right question gives none.
    std::optional<std::string> folder;
  } const cases[] = {
      {"a folder and a line break", "echo '" + desk + "'", desk},
      {"its trailing separator goes", "echo '" + desk + "/'", desk},
      {"a folder that is not there", "echo '" + tmp.path("gone") + "'", std::nullopt},
      {"it asks for DESKTOP (this one fails for it)", "[ \"$1\" = DESKTOP ] && exit 1; echo /",
       std::nullopt},
      {"a failure, even with an answer", "echo '" + desk + "'; exit 1", std::nullopt},
      {"no xdg-user-dir", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the last case would run the failing stub of the case before it and pass for
    // the wrong reason.
    fs::remove(tmp.path("bin/xdg-user-dir"));
    if (c.script) {
      const std::string stub = tmp.write("bin/xdg-user-dir", "#!/bin/sh\n" + *c.script + "\n");
      // The stub needs its execute bit to be run from PATH.
      fs::permissions(stub, fs::perms::owner_all);
    }
    EXPECT_EQ(desktopFolder(), c.folder);
  }
}

TEST(DesktopFolders, TheMenuIsTheApplicationsFolderOfTheHomeFolder) {
  const test::EnvOverride home{"HOME", "/home/someone"};
  EXPECT_EQ(menuFolder(), "/home/someone/.local/share/applications");
}

}  // namespace
}  // namespace recomp::sys
