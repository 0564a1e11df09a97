// The frame operations that the window's loop calls on the UI thread, and the window chrome:
// background, header, release button and message line. The screens draw between them.
#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "port/game_files.h"
#include "ui/focus.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui/text_fit.h"

namespace recomp::app {
namespace {

// The start screen shows whether the game folder holds the game, which changes without an
// event when files are copied in: while the window rests on it, the folder is looked at once
// this often.
constexpr std::chrono::milliseconds gameFolderLook{1000};

// A cursor far away from every button.
constexpr gfx::Point noCursor{INT_MIN / 2, INT_MIN / 2};

// The release button keeps clear of the title and subtitle: at most this share of the header.
constexpr double releaseButtonMaxWidth = ui::windowWidth / 3.0;
constexpr double releaseButtonPadding = 32;  // the label's room inside the button
constexpr double releaseLabelSize = 15;
constexpr std::string_view releaseLabelEnd = " is out: download";

// The release button's label for `tag`: a tag too long for the button's share of the header
// is cut at its end with "…", as much of it kept as fits.
std::string releaseLabel(ui::Kit& kit, std::string_view tag) {
  const auto wide = [&](const std::string& label) {
    return kit.width(label, releaseLabelSize, ui::faceRegular) + releaseButtonPadding >
           releaseButtonMaxWidth;
  };
  std::string label = std::string{tag} + std::string{releaseLabelEnd};
  if (!wide(label)) return label;
  const std::vector<std::size_t> starts = ui::codePointStarts(tag);
  // The longest start of the tag that fits with the ellipsis; at least its first code point.
  std::size_t lo = 1, hi = starts.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (wide(std::string{tag.substr(0, starts[mid])} + "\u2026" + std::string{releaseLabelEnd})) {
      hi = mid - 1;
    } else {
      lo = mid;
    }
  }
  return std::string{tag.substr(0, starts[lo])} + "\u2026" + std::string{releaseLabelEnd};
}

}  // namespace

gfx::Size App::Layout(gfx::Host& host, int outsideWidth, int outsideHeight) {
  kit.k = host.deviceScale();
  return {static_cast<int>(outsideWidth * kit.k), static_cast<int>(outsideHeight * kit.k)};
}

Result<gfx::Flow> App::Update(gfx::Host& host) {
  ++frame;
  // The system's request to end is never questioned; the window's close may be.
  if (host.quitRequested() || quitting || (host.closeRequested() && !holdClose())) {
    stopBuildForExit();
    return gfx::Flow::terminate;
  }
  const screen shown = scr;
  runLater();
  if (scr != screenWork) question.reset();  // the build it was about has ended or was left
  signalBuild(host, shown);
  if (scr == screenStart) applyHeldChoices();
  if (!shots.empty()) shotScene();
  // Clicks and keys are matched against the frame the user saw.
  kit.hits = kit.nextHits;
  const auto pressedAt = std::exchange(pressedFocusAt, std::nullopt);
  if (kit.focus) kit.focus = ui::followFocus(kit.hits, *kit.focus, pressedAt);
  bool acted = false;
  if (host.leftPressed()) {
    kit.focus.reset();
    kit.ring = false;
    if (const ui::hit* h = kit.hitAt(ui::logical(host.cursor(), kit.k))) {
      const auto action = h->fn;  // a copy: the action may change what is drawn next
      action();
      acted = true;
    }
  }
  // The screenshots show the scenes alone: no focus, no hover.
  if (shots.empty()) answerKeys(host.keys(), host.padPresses(), acted);
  host.setCursor(kit.hover ? gfx::CursorShape::pointer : gfx::CursorShape::arrow);
  pace(host);
  return gfx::Flow::proceed;
}

void App::pace(gfx::Host& host) {
  // At the fixed rate while something moves by itself: the progress screen, the screenshot
  // timeline, keys still to answer, work queued meanwhile (a task that queues more wakes the
  // loop).
  bool moving = quitting || !shots.empty() || scr == screenWork || !keysWaiting.empty();
  if (!moving) {
    std::lock_guard lock{mu};
    moving = !later.empty();
  }
  // An empty game folder never holds the game: nothing to look at.
  if (!moving && scr == screenStart && !st.Game.empty()) {
    folderWatch.watch(
        [game = m.Game, folder = st.Game] { return port::isGameFolder(game, folder); },
        m.isGame(st.Game), [this] { wakeLine.wake(); }, gameFolderLook);
  } else {
    folderWatch.stop();
  }
  if (!moving) host.rest(gfx::restForever);
}

void App::Draw(gfx::Host& host, gfx::DrawList& target) {
  using namespace ui;
  // Behind a question nothing lights up under the cursor.
  kit.begin(shots.empty() && !question ? host.cursor() : noCursor, scr);
  target.fill(bg);
  kit.rect(target, 0, 0, windowWidth, headerHeight, headerBand);
  kit.rect(target, 0, headerHeight - accentStripHeight, windowWidth, accentStripHeight, accent);
  kit.text(target, m.Title, left, 20, 28, faceBold, ink);
  kit.text(target, "Recompiled for your computer, from your own copy of the game", left, 58, 15,
           faceRegular, dim);
  kit.text(target, version, right - kit.width(version, 13, faceMono), 26, 13, faceMono, dim);
  {
    std::lock_guard lock{mu};
    if (!newTag.empty()) {
      const std::string label = releaseLabel(kit, newTag);
      const double w = kit.width(label, releaseLabelSize, faceRegular) + releaseButtonPadding;
      kit.button(target, right - w, 50, w, 30, label, false, true,
                 [this, url = newURL] { open(url); });
    }
    switch (scr) {
      case screenStart:
        drawStart(target);
        break;
      case screenWork:
        drawWork(target);
        break;
      case screenDone:
        drawDone(target);
        break;
      case screenFail:
        drawFail(target);
        break;
      default:  // no screen: the chrome alone
        break;
    }
  }
  if (!msg.empty()) {
    kit.text(target, kit.fit(msg, 14, faceRegular, contentWidth), left, messageTop, 14, faceRegular,
             warn);
  }
  if (question) drawQuestion(target, host.cursor());
  if (!shots.empty() && frame % 8 == 7) saveShot(target);
  // The shape follows this frame at once: the loop may rest until the next event.
  host.setCursor(kit.hover ? gfx::CursorShape::pointer : gfx::CursorShape::arrow);
}

}  // namespace recomp::app
