// The loop on a real window (under Wine, the X server that the test run provides).
#include <gtest/gtest.h>

#include "window_requests.h"
#include "window_rest.h"

namespace recomp::gfx {
namespace {

TEST(Window, AWakeUpFromAnotherThreadEndsTheRest) {
  expectEveryWakeUpToEndTheRest();
}

TEST(Window, ACloseRequestLastsOneTickAndTheQuitEventIsNoCloseRequest) {
  expectEachRequestOnItsOwnTick();
}

}  // namespace
}  // namespace recomp::gfx
