// What keeps a build from starting: a build folder that is the game folder or lies inside it,
// and another window's build of the port in the same build root.
#include <gtest/gtest.h>

#include <filesystem>

#include "build_run_fixture.h"
#include "core/paths.h"

namespace recomp::app {
namespace {

class BuildGuard : public test::BuildRunFixture {
 protected:
  // Nothing of a build happened: the start screen, no request, no state file, no log.
  void expectNotStarted() {
    EXPECT_EQ(a.scr, screenStart);
    EXPECT_EQ(a.logPath, "");
    EXPECT_FALSE(std::filesystem::exists(a.stPath));
    std::lock_guard lock{serverMu};
    EXPECT_EQ(requests, 0);
  }
};

TEST_F(BuildGuard, NeverOverTheGameFolderWhicheverWayTheRootLeadsThere) {
  const std::string native = port::windows ? "\\" : "/";
  const auto at = [&](std::string_view relative) { return joinPath({tmp.path(), relative}); };
  const std::string choose = ": choose another place to build it.";
  struct Case {
    std::string game, root;
    std::string msg;
  };
  std::vector<Case> cases = {
      // The port's own folder name, in the build root: the build folder is the game folder.
      {at("games/port"), at("games"),
       "The build folder is the game folder, " + at("games/port") + choose},
      {at("games/port"), at("games/port"),
       "The build folder " + at("games/port/port") + " lies inside the game folder " +
           at("games/port") + choose},
      {at("games/port"), at("games/port/sub/..") + native + "deeper",
       "The build folder " + at("games/port/deeper/port") + " lies inside the game folder " +
           at("games/port") + choose},
      // The logs go into the build root too.
      {at("games/logs"), at("games"),
       "The folder " + at("games/logs") + ", which the build writes into, is the game folder " +
           at("games/logs") + choose},
  };
  if constexpr (port::windows) {
    // The same folder by its name in other letters.
    cases.push_back({at("Games/Port"), at("GAMES"),
                     "The build folder is the game folder, " + at("Games/Port") + choose});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    std::filesystem::create_directories(c.game);
    tmp.write(joinPath({c.game, "game.exe"}));
    tmp.write(joinPath({c.game, "DATA.PAK"}));
    a.st.Game = c.game;
    a.st.Root = c.root;
    a.scr = screenFail;  // "Try again": the reason is said on the start screen
    a.build();
    expectNotStarted();
    EXPECT_EQ(a.msg, c.msg);
    EXPECT_NE(diagLog().find(" build not started: " + c.msg + "\n"), std::string::npos);
    std::filesystem::remove_all(at("games"));
  }
}

TEST_F(BuildGuard, AFurtherSourcesFolderCountsAndAGameInsideTheBuildFolderIsFine) {
  serveSetup(port::windows ? "@>play-fixture.cmd echo @exit /b 0\r\n"
                           : "printf 'exit 0\\n' > play-fixture.sh\n");
  a.m.Sources = {{"owner/tools", std::string(40, 'a'), "tools"}};
  const std::string tools = joinPath({tmp.path("root"), "tools"});
  std::filesystem::create_directories(tools);
  tmp.write(joinPath({tools, "game.exe"}));
  tmp.write(joinPath({tools, "DATA.PAK"}));
  a.st.Game = tools;
  a.build();
  expectNotStarted();
  EXPECT_TRUE(a.msg.starts_with("The folder " + tools + ", which the build writes into, is the "))
      << a.msg;

  // The build folder's own game subfolder is where start-up finds a copy it made before.
  a.m.Sources.clear();
  const std::string inside = joinPath({a.repoDir(), "game"});
  std::filesystem::create_directories(inside);
  tmp.write(joinPath({inside, "game.exe"}));
  tmp.write(joinPath({inside, "DATA.PAK"}));
  a.st.Game = inside;
  runToEnd();
  EXPECT_EQ(a.scr, screenDone) << a.reason;
  EXPECT_EQ(a.msg, "");
}

TEST_F(BuildGuard, ASecondWindowDoesNotBuildWhileTheFirstOnesBuildRuns) {
  serveSetup(port::windows ? "@>play-fixture.cmd echo @exit /b 0\r\n"
                           : "printf 'exit 0\\n' > play-fixture.sh\n");
  stall = true;
  a.build();
  {
    std::unique_lock lock{serverMu};
    requested.wait(lock, [this] { return requests > 0; });
  }
  // Another installer of the port, with its own state, building in the same root.
  App other;
  other.m = a.m;
  other.st = a.st;
  other.stPath = tmp.path("config2/port.json");
  other.archiveBase = a.archiveBase;
  other.build();
  EXPECT_EQ(other.scr, screenStart);
  EXPECT_EQ(other.msg, port::buildRunningElsewhere);
  EXPECT_EQ(other.logPath, "");
  EXPECT_FALSE(std::filesystem::exists(other.stPath));

  releaseServer();  // the first build fails its download and lets go of the root
  a.waitForBuild();
  a.runLater();
  EXPECT_EQ(a.scr, screenFail);
  other.build();
  other.waitForBuild();
  other.runLater();
  EXPECT_EQ(other.scr, screenDone) << other.reason;
  std::lock_guard lock{serverMu};
  EXPECT_EQ(requests, 2);
}

}  // namespace
}  // namespace recomp::app
