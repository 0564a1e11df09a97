/*
 * Checks how playLabel turns a script's path into a label: the folder and the last extension go,
 * then one lower-case "(recomp)" at the end, then the spaces around the rest, and "Play " goes in
 * front.
 */
#include "port/launch_scripts.h"

#include <gtest/gtest.h>

#include <string>

#include "port/build_info.h"

namespace recomp::port {
namespace {

TEST(PlayLabel, TheFileNameWithoutExtensionAndOneRecompMark) {
  // Only the last case uses the system's own separator; "/" must work on every system.
  const std::string sep = port::windows ? "\\" : "/";
  struct Case {
    std::string path, label;
  };
  for (const Case& c : {
           Case{"/b/Game Name (recomp).cmd", "Play Game Name"},
           Case{"/b/play.bat", "Play play"},
           Case{"/b/play-port", "Play play-port"},
           Case{"/b/x (recomp)(recomp).sh", "Play x (recomp)"},
           Case{"/b/x (Recomp).sh", "Play x (Recomp)"},
           Case{"/b/  spaced  .sh", "Play spaced"},
           Case{"/b.d/run", "Play run"},
           Case{"/b/archive.tar.sh", "Play archive.tar"},
           Case{"game" + sep + "Night Run (recomp).command", "Play Night Run"},
       }) {
    EXPECT_EQ(playLabel(c.path), c.label) << c.path;
  }
}

}  // namespace
}  // namespace recomp::port
