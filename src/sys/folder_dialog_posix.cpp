// A dialog program answers on its standard output: zenity, else kdialog.
#include <string>
#include <vector>

#include "sys/folder_answer.h"
#include "sys/folder_dialog.h"
#include "sys/process.h"
#include "sys/search_path.h"

namespace recomp::sys {
namespace {

struct DialogCommand {
  std::string program;
  std::vector<std::string> args;
};

// The first of zenity and kdialog that is installed; nothing when there is none.
std::optional<DialogCommand> dialogCommand(std::string_view title, std::string_view start) {
  const std::string from{start};
  if (findExecutable("zenity")) {
    DialogCommand c{"zenity", {"--file-selection", "--directory", "--title=" + std::string{title}}};
    // A name ending in a separator is a folder to open, not a file to preselect.
    if (!from.empty()) c.args.push_back("--filename=" + from + (from.ends_with('/') ? "" : "/"));
    return c;
  }
  if (findExecutable("kdialog")) {
    DialogCommand c{"kdialog", {"--title", std::string{title}, "--getexistingdirectory"}};
    if (!from.empty()) c.args.push_back(from);
    return c;
  }
  return std::nullopt;
}

}  // namespace

WindowRef activeWindow() {
  return nullptr;
}

Result<std::optional<std::string>> chooseFolder(std::string_view title, std::string_view start,
                                                WindowRef) {
  const auto command = dialogCommand(title, start);
  if (!command) return fail("No folder dialog here: install zenity or kdialog to choose a folder.");
  ProcessOptions options;
  options.captureOutput = true;
  auto done = runProcess(command->program, command->args, options);
  // Cancelled, failed or never started: no folder, and nothing to say.
  if (!done || done->code != 0) return std::nullopt;
  std::string folder = folderAnswer(done->output);
  if (folder.empty()) return std::nullopt;
  return folder;
}

}  // namespace recomp::sys
