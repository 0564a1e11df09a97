/*
 * Checks how the setup command for the running system is taken from the manifest and how the game
 * folder replaces {game} in its elements. The command stays a list of arguments, so a folder with
 * spaces needs no quoting.
 */
#include "port/setup_command.h"

#include <gtest/gtest.h>

#include "port/build_info.h"

namespace recomp::port {
namespace {

using Command = std::vector<std::string>;

TEST(SetupCommand, ThisSystemsEntryWithTheGameFolderPutIn) {
  const std::string own{osName()};
  const std::string other = windows ? "linux" : "windows";
  // An own entry wins even when it is empty, so the default is not used then. Elements are
  // replaced in one pass: with the folder /x/{game}, the text put in is not searched again, which
  // would otherwise never come to an end. The match is exact, so {Game} and an unclosed {game stay
  // as they are.
  const struct {
    const char* what;
    std::map<std::string, Command> setup;
    const char* game;
    Command want;
  } cases[] = {
      {"this system's",
       {{own, {"sh", "setup.sh", "{game}"}}, {"default", {"d"}}, {other, {"x"}}},
       "/g",
       {"sh", "setup.sh", "/g"}},
      {"else the default", {{"default", {"d", "{game}"}}, {other, {"x"}}}, "/g", {"d", "/g"}},
      {"none for this system", {{other, {"x", "{game}"}}}, "/g", {}},
      {"an empty entry", {{own, {}}, {"default", {"d"}}}, "/g", {}},
      {"inside an element, twice",
       {{own, {"--game={game};{game}/data"}}},
       "/g",
       {"--game=/g;/g/data"}},
      {"a folder with spaces stays one element",
       {{own, {"run", "{game}"}}},
       "/home/a b/Game",
       {"run", "/home/a b/Game"}},
      {"a folder that holds the placeholder is not read again",
       {{own, {"{game}", "{game}"}}},
       "/x/{game}",
       {"/x/{game}", "/x/{game}"}},
      {"an empty game folder", {{own, {"a{game}b"}}}, "", {"ab"}},
      {"other braces stay", {{own, {"{Game}", "{game", "{}"}}}, "/g", {"{Game}", "{game", "{}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    manifest m;
    m.Setup = c.setup;
    EXPECT_EQ(setupCommand(m, c.game), c.want);
  }
}

}  // namespace
}  // namespace recomp::port
