// Launch scripts started, shortcuts made: the Play buttons' and the shortcut button's actions.
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "core/paths.h"
#include "core/unicode.h"
#include "port/build_info.h"
#include "port/desktop_entry.h"
#include "port/folder_answer.h"
#include "port/launch_scripts.h"
#include "port/manifest.h"
#include "port/start_menu.h"
#include "sys/file.h"
#include "sys/fs.h"
#include "sys/process.h"
#include "sys/shell_link.h"
#include "sys/user_folders.h"

namespace recomp::app {
namespace {

// The last element of `path` without its extension (from its last ".").
std::string_view stem(std::string_view path) {
  const std::string_view name = fileName(path);
  return name.substr(0, name.size() - fileExtension(name).size());
}

Status writeFile(const std::string& path, std::string_view text, int mode) {
  auto file = sys::File::create(path, mode);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write(text); !written) return written;
  return file->close();
}

Status writeEntry(const std::string& path, std::string_view text) {
  return writeFile(path, text, 0755);
}

// The installer's icon put into the user's icon theme (hicolor, under `dataHome`), where the
// desktop finds it by name: the name, or "" when the program carries no icon or none of its
// files could be written (the entries then get the desktop's own icon).
std::string installIcon(const App::IconFiles& icon, const std::string& dataHome,
                        std::string_view repo) {
  const std::string name = port::iconName(repo);
  struct Part {
    std::string_view size, extension, bytes;
  };
  bool any = false;
  for (const Part& p : {Part{"48x48", ".png", icon.png48}, Part{"256x256", ".png", icon.png256},
                        Part{"scalable", ".svg", icon.svg}}) {
    if (p.bytes.empty()) continue;
    const std::string path = port::iconThemeFile(dataHome, p.size, name, p.extension);
    (void)sys::makeDirs(port::scriptFolder(path), 0755);
    any = writeFile(path, p.bytes, 0644).has_value() || any;
  }
  return any ? name : std::string{};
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
// in a folder named after the port, shown with `icon` (the port's own icon file) or else the
// installer's. The message to show.
std::string makeShortcuts(const std::vector<std::string>& targets, std::string_view title,
                          const std::optional<std::string>& icon) {
  const auto desktop = sys::shellDesktopDir();
  if (!desktop) return "Could not make the shortcuts: the system names no desktop folder";
  std::vector<std::string> folders{*desktop};
  if (auto programs = sys::shellProgramsDir()) {
    folders.push_back(joinPath({*programs, port::startMenuFolder(title)}));
  }
  for (const std::string& t : targets) {
    const std::string_view name = stem(t);
    const sys::ShellLink link{.target = t,
                              .folder = port::scriptFolder(t),
                              .description = port::playLabel(t),  // as its Play button says
                              .icon = icon.value_or("")};
    for (const std::string& folder : folders) {
      (void)sys::makeDirs(folder, 0755);  // a folder that cannot be made fails the save
      const std::string path = joinPath({folder, std::string{name} + ".lnk"});
      if (auto written = sys::writeShellLink(path, link); !written) {
        return "Could not make the shortcuts: " + written.error().message();
      }
    }
  }
  return "The shortcuts are on your desktop.";
}

// Elsewhere: a desktop entry for each target in the applications folder and, when
// xdg-user-dir names one, the desktop folder, shown with `icon` (the port's own icon file) or
// else the installer's icon. The message to show.
std::string writeDesktopEntries(const std::vector<std::string>& targets, std::string_view repo,
                                std::optional<std::string> icon, const App::IconFiles& own) {
  const std::string dataHome = joinPath({sys::userHomeDir().value_or("."), ".local", "share"});
  std::vector<std::string> folders{joinPath({dataHome, "applications"})};
  if (auto d = desktopFolder()) folders.push_back(std::move(*d));
  if (!icon) icon = installIcon(own, dataHome, repo);
  const std::string prefix = lastSlashElement(repo) + "-";
  for (const std::string& t : targets) {
    const std::string_view name = stem(t);
    const std::string text = port::desktopEntry(name, t, port::scriptFolder(t), *icon);
    for (const std::string& folder : folders) {
      (void)sys::makeDirs(folder, 0755);
      const std::string path = joinPath({folder, prefix + port::slug(name) + ".desktop"});
      if (auto written = writeEntry(path, text); !written) {
        return "Could not make the shortcuts: " + written.error().message();
      }
    }
  }
  return "The shortcuts are in your applications menu and on the desktop.";
}

}  // namespace

std::optional<std::string> App::portIcon() const {
  const std::string* file = port::forThisSystem(m.Icon);
  if (!file || file->empty()) return std::nullopt;
  std::string path = joinPath({repoDir(), *file});
  if (!sys::fileExists(path)) return std::nullopt;
  return path;
}

void App::desktop() {
  msg = port::windows ? makeShortcuts(launchers, m.Title, portIcon())
                      : writeDesktopEntries(launchers, m.Repo, portIcon(), icon);
}

}  // namespace recomp::app
