#include "port/build_place.h"

#include <gtest/gtest.h>

#include "port/build_info.h"

namespace recomp::port {
namespace {

using sys::Nesting;

TEST(BuildPlace, TheRefusalNamesBothFoldersUnlessTheyReadTheSame) {
  const std::string tail = ": choose another place to build it.";
  struct Case {
    OverGame over;
    std::string game, want;
  };
  std::vector<Case> cases = {
      {{Nesting::same, "/g/port", true}, "/g/port", "The build folder is the game folder, /g/port"},
      {{Nesting::same, "/h/port", true},
       "/g/port",
       "The build folder /h/port is the game folder /g/port"},
      {{Nesting::inside, "/g/port/port", true},
       "/g/port",
       "The build folder /g/port/port lies inside the game folder /g/port"},
      {{Nesting::same, "/g/tools", false},
       "/g/tools",
       "The folder /g/tools, which the build writes into, is the game folder /g/tools"},
      {{Nesting::inside, "/g/port/logs", false},
       "/g/port",
       "The folder /g/port/logs, which the build writes into, lies inside the game folder /g/port"},
  };
  if constexpr (windows) {
    cases.push_back({{Nesting::same, "C:\\GAMES\\Port", true},
                     "c:/games/port",
                     "The build folder is the game folder, c:/games/port"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(overGameSentence(c.over, c.game), c.want + tail);
  }
}

TEST(BuildPlace, TheBuildFolderNoteIsOnlyReassuringWhenItIsTrue) {
  EXPECT_EQ(buildFolderNote(nullptr), "The build stays here; your game folder is not changed.");
  const OverGame same{Nesting::same, "/g/port", true}, inside{Nesting::inside, "/g/p/port", true},
      other{Nesting::same, "/g/tools", false};
  EXPECT_EQ(buildFolderNote(&same), "This is your game folder: choose another place to build it.");
  EXPECT_EQ(buildFolderNote(&inside),
            "This lies inside your game folder: choose another place to build it.");
  EXPECT_EQ(buildFolderNote(&other),
            "Building here writes into your game folder: choose another place.");
}

TEST(BuildPlace, TheLockLiesBesideTheBuildFolder) {
  const std::string sep = windows ? "\\" : "/";
  EXPECT_EQ(buildLockPath(sep + "r", "owner/port/"), sep + "r" + sep + "port.lock");
}

}  // namespace
}  // namespace recomp::port
