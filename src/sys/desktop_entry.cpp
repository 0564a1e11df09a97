// The text of a desktop entry file, escaped so that no file name can add lines or commands.
#include "sys/desktop_entry.h"

#include "core/paths.h"
#include "core/unicode.h"

namespace recomp::sys {
namespace {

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

}  // namespace

std::string slug(std::string_view s) {
  std::string out;
  bool dash = false;
  for (const char c : toLower(s)) {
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

std::string desktopEntry(std::string_view name, std::string_view target, std::string_view folder,
                         std::string_view icon) {
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + escapeValue(name) +
                      "\nExec=" + escapeValue(execArgument(target)) +
                      "\nPath=" + escapeValue(folder) + "\nTerminal=false\n";
  if (!icon.empty()) entry += "Icon=" + escapeValue(icon) + "\n";
  return entry;
}

std::string iconName(std::string_view repo) {
  return "forgeway-" + lastSlashElement(repo);
}

std::string iconThemeFile(std::string_view dataHome, std::string_view size, std::string_view name,
                          std::string_view extension) {
  // A freedesktop folder: only systems with POSIX paths have one.
  return joinPath(
      {dataHome, "icons", "hicolor", size, "apps", std::string{name} + std::string{extension}},
      PathStyle::posix);
}

}  // namespace recomp::sys
