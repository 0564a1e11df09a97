// Links in either path: the file system decides, not the text.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "sys/nesting.h"

namespace recomp::sys {
namespace {

TEST(PosixNesting, LinksAreFollowedOnBothSides) {
  test::TempDir tmp;
  tmp.mkdir("games/port/sub");
  tmp.mkdir("home");
  const auto at = [&](std::string_view relative) { return tmp.path(relative); };
  const auto link = [&](std::string_view target, std::string_view name) {
    ASSERT_EQ(::symlink(at(target).c_str(), at(name).c_str()), 0) << name;
  };
  link("games/port", "home/to-game");
  link("games/port/sub", "home/to-sub");  // no text before it names the game folder
  link("games", "home/to-games");
  link("home/gone", "home/dangling");
  struct Case {
    std::string inner, outer;
    Nesting want;
  };
  const Case cases[] = {
      {at("home/to-game"), at("games/port"), Nesting::same},
      {at("home/to-game/build"), at("games/port"), Nesting::inside},
      {at("home/to-sub/build"), at("games/port"), Nesting::inside},
      {at("games/port/sub"), at("home/to-game"), Nesting::inside},
      // `..` in the game folder after a link is the link target's parent.
      {at("games/port/sub"), at("home/to-sub/.."), Nesting::inside},
      {at("home/to-games/port"), at("games/port"), Nesting::same},
      {at("home/dangling/build"), at("games/port"), Nesting::apart},
      {at("home"), at("games/port"), Nesting::apart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner + " in " + c.outer);
    EXPECT_EQ(nesting(c.inner, c.outer), c.want);
  }
}

}  // namespace
}  // namespace recomp::sys
