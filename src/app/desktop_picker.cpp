// The system's folder dialog, shown by a child process on a task of its own so that the
// window keeps drawing; the chosen folder comes back to the UI thread through `later`.
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "port/build_info.h"
#include "port/folder_answer.h"
#include "sys/process.h"
#include "sys/search_path.h"

namespace recomp::app {
namespace {

constexpr std::string_view noDialogMessage =
    "No folder dialog here: install zenity or kdialog to choose a folder.";

// The dialog's command: Windows PowerShell's folder browser, which reads its description from
// PICK_TITLE; elsewhere the first of zenity and kdialog that is installed. False when there is
// none.
bool dialogCommand(const std::string& title, std::string& program, std::vector<std::string>& args,
                   sys::ProcessOptions& options) {
  if constexpr (port::windows) {
    program = "powershell";
    args = {"-NoProfile", "-STA", "-Command",
            "Add-Type -AssemblyName System.Windows.Forms; $d = New-Object "
            "System.Windows.Forms.FolderBrowserDialog; $d.Description = $env:PICK_TITLE; if "
            "($d.ShowDialog() -eq 'OK') { $d.SelectedPath }"};
    options.hidden = true;
    options.env = {{"PICK_TITLE", title}};
    return true;
  }
  if (sys::findExecutable("zenity")) {
    program = "zenity";
    args = {"--file-selection", "--directory", "--title=" + title};
    return true;
  }
  if (sys::findExecutable("kdialog")) {
    program = "kdialog";
    args = {"--title", title, "--getexistingdirectory"};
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

// Shows the dialog and waits for it.
Answer askFolder(const std::string& title) {
  std::string program;
  std::vector<std::string> args;
  sys::ProcessOptions options;
  options.captureOutput = true;
  if (!dialogCommand(title, program, args, options))
    return {.folder = std::nullopt, .noDialog = true};
  auto done = sys::runProcess(program, args, options);
  if (!done || done->code != 0) return {};
  std::string folder = port::folderAnswer(done->output);
  if (folder.empty()) return {};
  return {.folder = std::move(folder), .noDialog = false};
}

}  // namespace

void App::pickFolder(std::string title, std::function<void(std::string)> then) {
  tasks.start([this, title = std::move(title), then = std::move(then)] {
    Answer answer = askFolder(title);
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
