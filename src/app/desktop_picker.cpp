// The system's folder dialog, shown on a task of its own so that the window keeps drawing; the
// chosen folder comes back to the UI thread through `later`.
#include <optional>
#include <string>

#include "app/app.h"
#include "core/paths.h"
#include "sys/folder_dialog.h"
#include "sys/fs.h"
#include "sys/user_folders.h"

namespace recomp::app {
namespace {

// Where the dialog opens: `wanted` when it is a folder, else the home folder (else wherever the
// dialog opens by itself). Without it GTK's dialog opens on its empty "Recent" view.
std::string startFolder(const std::string& wanted) {
  if (!wanted.empty() && sys::isDir(wanted)) return wanted;
  return sys::userHomeDir().value_or("");
}

}  // namespace

void App::pickFolder(std::string title, std::function<void(std::string)> then, std::string start) {
  // The dialog belongs to the window that was clicked, so it comes up in front of it.
  const sys::WindowRef owner = sys::activeWindow();
  tasks.start(
      [this, owner, title = std::move(title), then = std::move(then), start = std::move(start)] {
        auto chosen = sys::chooseFolder(title, startFolder(start), owner);
        std::lock_guard lock{mu};
        if (!chosen) {  // no dialog on this system: the message says what to install
          later.emplace_back([this, text = chosen.error().message()] { msg = text; });
          wakeLine.wake();
          return;
        }
        if (!*chosen) return;
        later.emplace_back([this, then, folder = std::move(**chosen)] {
          // Asked on the start screen, answered maybe during a build: the answer waits for the
          // start screen, so the build's result stays its own.
          if (scr == screenStart) {
            then(folder);
          } else {
            heldChoices.emplace_back([then, folder] { then(folder); });
          }
        });
        wakeLine.wake();
      });
}

}  // namespace recomp::app
