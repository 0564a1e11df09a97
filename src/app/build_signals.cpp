// What the desktop shows of a build outside the window: the flash and the notice when it ends
// while the user looks elsewhere, and its bar on the taskbar button or the dock.
#include <cmath>
#include <mutex>
#include <string_view>

#include "app/app.h"

namespace recomp::app {
namespace {

constexpr std::string_view readyNotice = "Your recomp is ready to play";
constexpr std::string_view stoppedNotice = "The build stopped";

// Steps of the bar outside: finer ones would only send the same picture again.
constexpr double barSteps = 1000;

}  // namespace

void App::signalBuild(gfx::Host& host, screen shown) {
  if (!shots.empty()) return;  // the screenshots' scenes are no builds
  const bool ended = shown == screenWork && (scr == screenDone || scr == screenFail);
  if (ended) {
    host.askForAttention();
    if (notify && !host.focused()) notify(scr == screenDone ? readyNotice : stoppedNotice);
  }

  sys::BarShown bar;
  if (scr == screenWork) {
    std::lock_guard lock{mu};
    bar = {sys::BarState::running, std::floor(barShown * barSteps) / barSteps};
  } else if (scr == screenFail && (ended || outsideBar.state != sys::BarState::none)) {
    bar = {sys::BarState::failed, outsideBar.fraction};  // until the user leaves the failure
  }
  if (bar == outsideBar) return;
  outsideBar = bar;
  if (showOutsideBar) showOutsideBar(host.systemHandle(), bar);
}

}  // namespace recomp::app
