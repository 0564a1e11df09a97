// Launch scripts started, shortcuts made: the Play buttons' and the shortcut button's actions.
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "port/build_info.h"
#include "port/desktop_entry.h"
#include "port/folder_answer.h"
#include "port/launch_scripts.h"
#include "port/start_menu.h"
#include "sys/file.h"
#include "sys/fs.h"
#include "sys/paths.h"
#include "sys/process.h"
#include "sys/shell_link.h"
#include "sys/unicode.h"

namespace recomp::app {
namespace {

// The last element of `path` without its extension (from its last ".").
std::string_view stem(std::string_view path) {
  const std::string_view name = sys::fileName(path);
  return name.substr(0, name.size() - sys::fileExtension(name).size());
}

Status writeEntry(const std::string& path, std::string_view text) {
  auto file = sys::File::create(path, 0755);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write(text); !written) return written;
  return file->close();
}

// The desktop folder that xdg-user-dir names, when it names an existing one.
std::optional<std::string> desktopFolder() {
  sys::ProcessOptions options;
  options.captureOutput = true;
  const std::vector<std::string> args{"DESKTOP"};
  auto done = sys::runProcess("xdg-user-dir", args, options);
  if (!done || done->code != 0) return std::nullopt;
  std::string folder = port::folderAnswer(done->output);
  if (!sys::isDir(folder)) return std::nullopt;
  return folder;
}

// Windows: a shortcut for each target on the desktop and in the Start menu's programs folder,
// in a folder named after the port. The message to show.
std::string makeShortcuts(const std::vector<std::string>& targets, std::string_view title) {
  const auto desktop = sys::shellDesktopDir();
  if (!desktop) return "Could not make the shortcuts: the system names no desktop folder";
  std::vector<std::string> folders{*desktop};
  if (auto programs = sys::shellProgramsDir()) {
    folders.push_back(sys::joinPath({*programs, port::startMenuFolder(title)}));
  }
  for (const std::string& t : targets) {
    const std::string_view name = stem(t);
    const sys::ShellLink link{.target = t,
                              .folder = port::scriptFolder(t),
                              .description = port::playLabel(t)};  // as its Play button says
    for (const std::string& folder : folders) {
      (void)sys::makeDirs(folder, 0755);  // a folder that cannot be made fails the save
      const std::string path = sys::joinPath({folder, std::string{name} + ".lnk"});
      if (auto written = sys::writeShellLink(path, link); !written) {
        return "Could not make the shortcuts: " + written.error().message();
      }
    }
  }
  return "The shortcuts are on your desktop.";
}

// Elsewhere: a desktop entry for each target in the applications folder and, when
// xdg-user-dir names one, the desktop folder. The message to show.
std::string writeDesktopEntries(const std::vector<std::string>& targets, std::string_view repo) {
  std::vector<std::string> folders{
      sys::joinPath({sys::userHomeDir().value_or("."), ".local", "share", "applications"})};
  if (auto d = desktopFolder()) folders.push_back(std::move(*d));
  const std::string prefix = sys::lastSlashElement(repo) + "-";
  for (const std::string& t : targets) {
    const std::string_view name = stem(t);
    const std::string text = port::desktopEntry(name, t, port::scriptFolder(t));
    for (const std::string& folder : folders) {
      (void)sys::makeDirs(folder, 0755);
      const std::string path = sys::joinPath({folder, prefix + port::slug(name) + ".desktop"});
      if (auto written = writeEntry(path, text); !written) {
        return "Could not make the shortcuts: " + written.error().message();
      }
    }
  }
  return "The shortcuts are in your applications menu and on the desktop.";
}

}  // namespace

void App::desktop() {
  msg = port::windows ? makeShortcuts(launchers, m.Title) : writeDesktopEntries(launchers, m.Repo);
}

}  // namespace recomp::app
