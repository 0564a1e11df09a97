// The build progress screen: the current step, a bar with a moving highlight, the time spent
// and, on request, the newest console lines. Drawn by Draw with `mu` held.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

#include "app/app.h"
#include "port/progress.h"
#include "port/time_left.h"
#include "ui/layout.h"
#include "ui/palette.h"

namespace recomp::app {
namespace {

constexpr std::size_t consoleLines = 14;

}  // namespace

void App::drawWork(gfx::DrawList& target) {
  using namespace ui;
  kit.heading(target, "Building your recomp", ink);
  const port::Transcript& t = transcript;
  const std::string label =
      t.steps > 0 ? fmt::format("Step {} of {}:  {}", t.step, t.steps, t.stepText) : t.stepText;
  kit.text(target, kit.fit(label, 16, faceRegular, contentWidth), left, 162, 16, faceRegular, ink);

  // One bar over the whole build, which never runs backwards. The highlight sweeps it every
  // 90 ticks and may run past its end, over the track.
  const port::BuildPosition at{sourceCount, sourceNumber, fetchShare, setupStarted};
  barShown = std::max(barShown, port::progressFraction(at, t.step, t.steps));
  const double bar = barShown * contentWidth;
  kit.round(target, left, 196, contentWidth, 14, 7, panel);
  kit.round(target, left, 196, bar, 14, 7, accent);
  const Colour light = lighter(accent, 50);
  const double sweep = static_cast<double>(frame % 90) / 90.0;
  kit.round(target, left + sweep * bar, 196, std::min(60.0, bar), 14, 7, light);

  kit.text(target,
           port::formatDuration(std::chrono::system_clock::now() - start) +
               " so far. The first build is long; you can leave it running.",
           left, 222, 14, faceRegular, dim);
  // The estimate ends the same line, on the right. Screenshot mode leaves it out, so its images
  // are the same whatever builds ran on this computer.
  if (shots.empty()) {
    if (const auto minutes =
            port::minutesLeft(lastStepTimes, t.step, t.steps, stepClock.inStep(clock()))) {
      const std::string timeLeft = port::timeLeftText(*minutes);
      kit.text(target, timeLeft, right - kit.width(timeLeft, 14, faceRegular), 222, 14, faceRegular,
               dim);
    }
  }

  if (details) {
    kit.round(target, left, 256, contentWidth, 250, 8, consoleBack);
    // Only the newest lines are fitted, however long the transcript is.
    const std::deque<std::string>& lines = t.lines;
    const std::size_t first = lines.size() > consoleLines ? lines.size() - consoleLines : 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
      const double y = 268 + consoleLineHeight * static_cast<double>(i - first);
      kit.text(target, kit.fit(lines[i], 12, faceMono, consoleWidth), consoleLeft, y, 12, faceMono,
               dim);
    }
  }

  kit.button(target, left, buttonRowTop, 160, 40, details ? "Hide details" : "Show details", false,
             true, [this] { details = !details; });
  kit.button(target, right - 160, buttonRowTop, 160, 40, "Cancel", false, true,
             [this] { askToCancel(); });
}

}  // namespace recomp::app
