// The taskbar's bar for a window of the test's own: every state is taken (or refused where the
// system has no taskbar) without a crash.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "sys/outside_bar.h"

namespace recomp::sys {
namespace {

TEST(OutsideBarWindows, EveryStateOnAWindowAndOnNone) {
  HWND window = CreateWindowExW(0, L"STATIC", L"bar", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  OutsideBar bar{"forgeway-night-run.desktop"};
  for (const BarShown shown : {BarShown{BarState::running, 0.25}, BarShown{BarState::failed, 0.5},
                               BarShown{BarState::none, 0}}) {
    (void)bar.show(reinterpret_cast<std::uintptr_t>(window), shown);
    (void)bar.show(0, shown);
  }
  DestroyWindow(window);
}

}  // namespace
}  // namespace recomp::sys
