// The start screen: where the game is, where the build goes, the port's notes and the one
// primary action. Drawn top to bottom in this order, with `mu` held.
#include <string>
#include <vector>

#include "app/app.h"
#include "ui/layout.h"
#include "ui/palette.h"

namespace recomp::app {

void App::drawStart(gfx::DrawList& target) {
  using namespace ui;
  const double k = kit.k;

  // The game card. The folder is looked at afresh on every frame.
  kit.card(target, 120, 120, "YOUR GAME");
  const bool valid = m.isGame(st.Game);
  target.circle(static_cast<float>(62 * k), static_cast<float>(167 * k), static_cast<float>(5 * k),
                valid ? good : warn);
  if (valid) {
    kit.text(target, found, 76, 156, 17, faceBold, ink);
    kit.text(target, kit.fit(st.Game, 13, faceMono, pathWidth), cardInset, gamePathTop, 13,
             faceMono, dim);
  } else {
    kit.text(target, m.Game.Name + " was not found yet", 76, 156, 17, faceBold, ink);
    kit.text(target, "Choose the folder it is installed in: the one with " + m.filesText() + ".",
             cardInset, gamePathTop, 14, faceRegular, dim);
  }
  kit.button(target, 674, 162, 170, 40, "Choose folder\u2026", false, true,
             [this] { chooseGame(); });

  // The build-folder card.
  kit.card(target, 256, 100, "WHERE TO BUILD IT");
  kit.text(target, kit.fit(repoDir(), 13, faceMono, pathWidth), cardInset, buildFolderTop, 13,
           faceMono, ink);
  // Only true when the build would leave the game folder alone.
  const auto over = valid ? overGame() : std::nullopt;
  kit.text(target, port::buildFolderNote(over ? &*over : nullptr), cardInset, 320, 14, faceRegular,
           over ? warn : dim);
  kit.button(target, 674, 288, 170, 40, "Change\u2026", false, true, [this] { chooseRoot(); });

  // The notes for this system, else the default ones; no line limit.
  const std::string* note = port::forThisSystem(m.Note);
  const std::vector<std::string> lines =
      kit.wrap(note ? *note : std::string{}, 15, faceRegular, contentWidth);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    kit.text(target, lines[i], left, notesTop + notesLineHeight * static_cast<double>(i), 15,
             faceRegular, dim);
  }

  kit.text(target, "Nothing from the game is downloaded or shared.", left, footLineTop, 13,
           faceRegular, dim);
  kit.button(target, 634, 478, 230, 54, "Build my recomp", true, m.isGame(st.Game),
             [this] { build(); });
}

}  // namespace recomp::app
