/*
 * Checks that a display counts as named when either variable holds text, and that without one an
 * error box reports failure and starts no dialog program.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gfx/display_named.h"
#include "gfx/message_box.h"
#include "support/dialog_stand_ins_posix.h"
#include "support/temp_dir.h"

namespace recomp::gfx {
namespace {

TEST(DisplayNamed, EitherVariableNamesOne) {
  // An empty value counts like an unset one: {"", "wayland-1"} is named by its second variable
  // alone, {"", ""} not at all.
  struct Case {
    std::optional<std::string> x, wayland;
    bool named;
  } const cases[] = {
      {std::nullopt, std::nullopt, false}, {"", "", false},         {":0", std::nullopt, true},
      {std::nullopt, "wayland-0", true},   {"", "wayland-1", true}, {":1", "", true},
  };
  for (const Case& c : cases) {
    test::EnvOverride x{"DISPLAY", c.x};
    test::EnvOverride wayland{"WAYLAND_DISPLAY", c.wayland};
    EXPECT_EQ(displayNamed(), c.named)
        << c.x.value_or("(unset)") << " " << c.wayland.value_or("(unset)");
  }
}

TEST(ErrorBox, WithoutADisplayNoDialogProgramIsStarted) {
  test::TempDir tmp;
  const test::DialogStandIns standIns{tmp};
  test::EnvOverride path{"PATH", standIns.pathBefore("/usr/bin:/bin")};
  test::EnvOverride x{"DISPLAY", std::nullopt};
  test::EnvOverride wayland{"WAYLAND_DISPLAY", std::nullopt};
  EXPECT_FALSE(showErrorBox("recomp installer", "it broke"));
  EXPECT_EQ(standIns.started(), "");
}

}  // namespace
}  // namespace recomp::gfx
