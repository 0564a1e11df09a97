// The loop on a real X window (a virtual display of the test's own).
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/virtual_display_posix.h"
#include "window_requests.h"
#include "window_rest.h"

namespace recomp::gfx {
namespace {

// Runs the shared expectations for rest and requests on an X display that each test starts for
// itself, so the test needs no desktop session.
TEST(Window, AWakeUpFromAnotherThreadEndsTheRest) {
  const recomp::test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";
  // Declared after the display, so this override ends before the display it names goes away.
  const recomp::test::EnvOverride use{"DISPLAY", display.name()};
  // An inherited SDL_VIDEODRIVER could make SDL choose a backend that ignores the X display above.
  const recomp::test::EnvOverride noDriver{"SDL_VIDEODRIVER", std::nullopt};
  expectEveryWakeUpToEndTheRest();
}

TEST(Window, ACloseRequestLastsOneTickAndTheQuitEventIsNoCloseRequest) {
  const recomp::test::VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";
  const recomp::test::EnvOverride use{"DISPLAY", display.name()};
  const recomp::test::EnvOverride noDriver{"SDL_VIDEODRIVER", std::nullopt};
  expectEachRequestOnItsOwnTick();
}

}  // namespace
}  // namespace recomp::gfx
