// Launch scripts started, shortcuts made: the Play buttons' and the shortcut button's actions.
#include "app/desktop.h"

#include <string>
#include <vector>

#include "app/app.h"
#include "app/build_info.h"
#include "sys/file.h"
#include "sys/fs.h"
#include "sys/paths.h"
#include "sys/process.h"
#include "sys/unicode.h"

namespace recomp::app {
namespace {

constexpr std::string_view separators = windows ? "/\\" : "/";

// The folder that holds `path`: "." for a bare name.
std::string folderOf(std::string_view path) {
  const auto slash = path.find_last_of(separators);
  if (slash == std::string_view::npos) return ".";
  return sys::cleanPath(path.substr(0, slash + 1));
}

// The last element of `path` without its extension (from its last ".").
std::string_view stem(std::string_view path) {
  const std::string_view name = sys::fileName(path);
  return name.substr(0, name.size() - sys::fileExtension(name).size());
}

// A desktop entry string value: backslash and the control characters as escapes, and a
// leading space kept.
std::string escapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    switch (const char c = value[i]) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One Exec argument: in double quotes, with the characters reserved inside quotes escaped and
// "%" doubled so that it is not read as a field code.
std::string execArgument(std::string_view arg) {
  std::string out = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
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
  std::string folder = folderAnswer(done->output);
  if (!sys::isDir(folder)) return std::nullopt;
  return folder;
}

// Windows: a shortcut on the desktop for each target, made by PowerShell, which gets the
// targets through its environment rather than inside its script. The message to show.
std::string makeShortcuts(const std::vector<std::string>& targets) {
  std::string joined;
  for (const std::string& t : targets) {
    if (!joined.empty()) joined += '|';
    joined += t;
  }
  sys::ProcessOptions options;
  options.hidden = true;
  options.env = {{"TARGETS", joined}};
  const std::vector<std::string> args{
      "-NoProfile", "-Command",
      "$d = [Environment]::GetFolderPath('Desktop'); foreach ($t in $env:TARGETS -split '[|]') "
      "{ $s = (New-Object -ComObject WScript.Shell).CreateShortcut((Join-Path $d "
      "([IO.Path]::GetFileNameWithoutExtension($t) + '.lnk'))); $s.TargetPath = $t; "
      "$s.WorkingDirectory = Split-Path $t; $s.Save() }"};
  auto done = sys::runProcess("powershell", args, options);
  if (!done) return "Could not make the shortcuts: " + done.error().message();
  if (done->code != 0) {
    return "Could not make the shortcuts: exit status " + std::to_string(done->code);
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
    const std::string text = desktopEntry(name, t, folderOf(t));
    for (const std::string& folder : folders) {
      (void)sys::makeDirs(folder, 0755);
      const std::string path = sys::joinPath({folder, prefix + slug(name) + ".desktop"});
      if (auto written = writeEntry(path, text); !written) {
        return "Could not make the shortcuts: " + written.error().message();
      }
    }
  }
  return "The shortcuts are in your applications menu and on the desktop.";
}

}  // namespace

std::string slug(std::string_view s) {
  std::string out;
  bool dash = false;
  for (const char c : sys::toLower(s)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (dash && !out.empty()) out += '-';
      dash = false;
      out += c;
    } else {
      dash = true;
    }
  }
  return out;
}

std::string desktopEntry(std::string_view name, std::string_view target, std::string_view folder) {
  return "[Desktop Entry]\nType=Application\nName=" + escapeValue(name) +
         "\nExec=" + escapeValue(execArgument(target)) + "\nPath=" + escapeValue(folder) +
         "\nTerminal=false\n";
}

void App::play(const std::string& p) {
  sys::ProcessOptions options;
  options.dir = folderOf(p);
  std::string program;
  std::vector<std::string> args;
  if constexpr (windows) {
    // start's first quoted argument is the window title. The file name is always quoted, so
    // that characters cmd gives a meaning to (& | < > ^) stay part of the name.
    const std::string name{sys::fileName(p)};
    program = "cmd";
    args = {"/c", "start", "", name};
    options.windowsCommandLine = "cmd /c start \"\" \"" + name + "\"";
    options.hidden = true;
  } else {
    // The shell starts in the script's folder, so a relative path (a relative build root)
    // would name nothing from there: the script is then named from its own folder.
    program = "/bin/sh";
    args = {p.starts_with('/') ? p : "./" + std::string{sys::fileName(p)}};
  }
  auto started = sys::Process::start(program, args, options);
  if (!started) {
    msg = "Could not start it: " + started.error().message();
    return;
  }
  started->detach();
}

void App::desktop() {
  msg = windows ? makeShortcuts(launchers) : writeDesktopEntries(launchers, m.Repo);
}

}  // namespace recomp::app
