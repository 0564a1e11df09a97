// The system's folder dialog, shown on a task of its own so that the window keeps drawing; the
// chosen folder comes back to the UI thread through `later`. Windows has a dialog of its own;
// elsewhere a dialog program answers on its standard output.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "core/paths.h"
#include "port/build_info.h"
#include "port/folder_answer.h"
#include "sys/folder_dialog.h"
#include "sys/fs.h"
#include "sys/process.h"
#include "sys/search_path.h"
#include "sys/user_folders.h"

namespace recomp::app {
namespace {

constexpr std::string_view noDialogMessage =
    "No folder dialog here: install zenity or kdialog to choose a folder.";

// Where the dialog opens: `wanted` when it is a folder, else the home folder (else wherever the
// dialog opens by itself). Without it GTK's dialog opens on its empty "Recent" view.
std::string startFolder(const std::string& wanted) {
  if (!wanted.empty() && sys::isDir(wanted)) return wanted;
  return sys::userHomeDir().value_or("");
}

// The dialog program: the first of zenity and kdialog that is installed. False when there is
// none.
bool dialogCommand(const std::string& title, const std::string& start, std::string& program,
                   std::vector<std::string>& args) {
  if (sys::findExecutable("zenity")) {
    program = "zenity";
    args = {"--file-selection", "--directory", "--title=" + title};
    // A name ending in a separator is a folder to open, not a file to preselect.
    if (!start.empty()) args.push_back("--filename=" + start + (start.ends_with('/') ? "" : "/"));
    return true;
  }
  if (sys::findExecutable("kdialog")) {
    program = "kdialog";
    args = {"--title", title, "--getexistingdirectory"};
    if (!start.empty()) args.push_back(start);
    return true;
  }
  return false;
}

// What the dialog gave: a folder, nothing (it could not start, was cancelled or failed), or
// the news that this system has no dialog at all.
struct Answer {
  std::optional<std::string> folder;
  bool noDialog = false;
};

// A dialog's answer under the answer rules; nothing when no folder is left.
Answer folderFrom(std::string_view text) {
  std::string folder = port::folderAnswer(text);
  if (folder.empty()) return {};
  return {.folder = std::move(folder), .noDialog = false};
}

// Shows the system's own dialog, owned by `owner`, and waits for it.
Answer askSystemDialog(const std::string& title, const std::string& start, sys::WindowRef owner) {
  const auto chosen = sys::chooseFolder(title, start, owner);
  if (!chosen) return {};  // no dialog: nothing to say
  const std::optional<std::string>& folder = *chosen;
  if (!folder) return {};  // cancelled
  return folderFrom(*folder);
}

// Shows a dialog program and waits for it.
Answer askDialogProgram(const std::string& title, const std::string& start) {
  std::string program;
  std::vector<std::string> args;
  if (!dialogCommand(title, start, program, args))
    return {.folder = std::nullopt, .noDialog = true};
  sys::ProcessOptions options;
  options.captureOutput = true;
  auto done = sys::runProcess(program, args, options);
  if (!done || done->code != 0) return {};
  return folderFrom(done->output);
}

}  // namespace

void App::pickFolder(std::string title, std::function<void(std::string)> then, std::string start) {
  // The dialog belongs to the window that was clicked, so it comes up in front of it.
  const sys::WindowRef owner = sys::activeWindow();
  tasks.start(
      [this, owner, title = std::move(title), then = std::move(then), start = std::move(start)] {
        const std::string from = startFolder(start);
        Answer answer =
            port::windows ? askSystemDialog(title, from, owner) : askDialogProgram(title, from);
        std::lock_guard lock{mu};
        if (answer.noDialog) {
          later.emplace_back([this] { msg = noDialogMessage; });
          wakeLine.wake();
          return;
        }
        if (!answer.folder) return;
        later.emplace_back([this, then, folder = std::move(*answer.folder)] {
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
