// The result screens: ready to play, with one Play button per launch script, and the build
// stopped, with the reason and the tail of the output. Drawn by Draw with `mu` held.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "core/paths.h"
#include "core/text.h"
#include "port/build_info.h"
#include "port/launch_scripts.h"
#include "port/manifest.h"
#include "port/transcript_line.h"
#include "ui/layout.h"
#include "ui/palette.h"

namespace recomp::app {
namespace {

constexpr std::size_t tailLines = 12;
// The line that says the build's log stops short, above the foot of both screens.
constexpr double logTroubleTop = ui::footLineTop - 26;

// The line about the game's keys when the manifest gives none for this system.
constexpr std::string_view defaultKeysLine =
    "In the game: F11 is fullscreen, F12 changes the scaling.";

}  // namespace

void App::drawLogTrouble(gfx::DrawList& target) {
  using namespace ui;
  if (logTrouble.empty()) return;
  kit.text(target, kit.fit(logTrouble, 14, faceRegular, contentWidth), left, logTroubleTop, 14,
           faceRegular, warn);
}

void App::drawDone(gfx::DrawList& target) {
  using namespace ui;
  const std::string dir = repoDir();
  kit.heading(target, "Ready to play", ink);
  kit.text(target, kit.fit("Built in " + dir, 14, faceRegular, contentWidth), left, builtInTop, 14,
           faceRegular, dim);
  for (std::size_t i = 0; i < launchers.size(); ++i) {
    kit.button(target, left, 196 + 72.0 * static_cast<double>(i), 420, 58,
               port::playLabel(launchers[i]), true, true, [this, p = launchers[i]] { play(p); });
  }
  kit.button(target, 614, 196, 250, 42, "Add shortcuts to the desktop", false, true,
             [this] { desktop(); });
  kit.button(target, 614, 250, 250, 42, "Open the build folder", false, true,
             [this, dir] { open(dir); });
  const bool update = !st.Built.empty() && st.Built != port::commit;
  kit.button(target, 614, 304, 250, 42, update ? "Update to this version" : "Rebuild", false, true,
             [this] { scr = screenStart; });
  const std::string* keys = port::forThisSystem(m.Keys);
  kit.text(target, keys ? *keys : std::string{defaultKeysLine}, left, footLineTop, 14, faceRegular,
           dim);
  drawLogTrouble(target);
}

void App::drawFail(gfx::DrawList& target) {
  using namespace ui;
  kit.heading(target, "The build stopped", bad);
  std::vector<std::string> why = kit.wrap(reason, 16, faceRegular, contentWidth);
  if (why.empty()) why.emplace_back();  // an empty reason still takes its line
  for (std::size_t i = 0; i < why.size(); ++i) {
    kit.text(target, why[i], left, 160 + 24.0 * static_cast<double>(i), 16, faceRegular, ink);
  }

  // A reason too long for the window pushes the panel off it: then it is not drawn at all.
  const double top = std::max(160 + 24.0 * static_cast<double>(why.size()) + 8, 220.0);
  // The panel gives way to the line about the log when there is one.
  const double bottom = logTrouble.empty() ? footLineTop : logTroubleTop - 8;
  if (top < bottom) kit.round(target, left, top, contentWidth, bottom - top, 8, consoleBack);
  const std::vector<std::string> tail = port::outputTail(transcript.lines, tailLines);
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const double y = top + 12 + consoleLineHeight * static_cast<double>(i);
    if (y >= bottom - 16) break;  // the newest lines give way
    kit.text(target, kit.fit(tail[i], 12, faceMono, consoleWidth), consoleLeft, y, 12, faceMono,
             dim);
  }

  kit.button(target, left, buttonRowTop, 160, 40, "Back", false, true,
             [this] { scr = screenStart; });
  kit.button(target, 208, buttonRowTop, 160, 40, "Open the log", false, !logPath.empty(),
             [this, path = logPath] { open(path); });
  if (shots.empty()) {  // the screenshots keep the screen as it was first made
    kit.button(target, 380, buttonRowTop, 160, 40, "Copy the log", false, !logPath.empty(),
               [this, path = logPath] { copyLog(path); });
  }
  kit.button(target, right - 200, buttonRowTop, 200, 40, "Try again", true, true,
             [this] { build(); });
  drawLogTrouble(target);
}

}  // namespace recomp::app
