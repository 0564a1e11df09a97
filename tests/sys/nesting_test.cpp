#include "sys/nesting.h"

#include <gtest/gtest.h>

#include "core/paths.h"
#include "support/temp_dir.h"

namespace recomp::sys {
namespace {

TEST(Nesting, PlainFoldersByWhatTheyAre) {
  test::TempDir tmp;
  tmp.mkdir("games/port/sub");
  tmp.mkdir("games/port2");
  tmp.mkdir("root/port/game");
  const auto at = [&](std::string_view relative) { return tmp.path(relative); };
  struct Case {
    std::string inner, outer;
    Nesting want;
  };
  const Case cases[] = {
      {at("games/port"), at("games/port"), Nesting::same},
      {at("games/port/sub"), at("games/port"), Nesting::inside},
      {at("games/port/not/yet"), at("games/port"), Nesting::inside},  // not made yet
      {at("games/port2"), at("games/port"), Nesting::apart},          // the same text at its start
      {at("games"), at("games/port"), Nesting::apart},                // the other way round
      {at("root/port"), at("root/port/game"), Nesting::apart},
      {at("elsewhere/new"), at("games/port"), Nesting::apart},
      {at("games/port"), at("gone"), Nesting::apart},  // no such game folder
      // The clean form is what joined paths hand to the system.
      {at("games/x/../port/"), at("games/port"), Nesting::same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner + " in " + c.outer);
    EXPECT_EQ(nesting(c.inner, c.outer), c.want);
  }
}

}  // namespace
}  // namespace recomp::sys
