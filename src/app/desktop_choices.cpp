// The folder choices of the start screen: the game folder and the build root. Neither saves
// the state; a build does when it starts.
#include <utility>

#include "app/app.h"

namespace recomp::app {

void App::chooseGame() {
  pickFolder(
      "The folder " + m.Game.Name + " is installed in",
      [this](const std::string& p) {
        if (m.isGame(p)) {
          st.Game = p;
          found = "Chosen by you";
          msg.clear();
        } else {
          msg = "That folder has no " + m.filesText() + ". Pick the one the game is installed in.";
        }
      },
      st.Game);
}

void App::applyHeldChoices() {
  for (auto& choice : std::exchange(heldChoices, {}))
    choice();
}

void App::chooseRoot() {
  pickFolder(
      "Where to build it",
      [this](const std::string& p) {
        st.Root = p;
        findLaunchers();
      },
      st.Root);
}

}  // namespace recomp::app
