#include <fmt/format.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/paths.h"
#include "core/unicode.h"
#include "sys/os/system_path_windows.h"
#include "sys/os/utf16.h"
#include "sys/search_path.h"

namespace recomp::sys {
namespace {

std::string environmentVariable(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return narrow(value);
}

// The entries of a ';'-separated list; an entry may be enclosed in double quotes, which are
// dropped (so a quoted folder may hold a ';').
std::vector<std::string> splitList(std::string_view list) {
  std::vector<std::string> entries{std::string{}};
  bool quoted = false;
  for (char c : list) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  return entries;
}

// PATHEXT's extensions in lower case, or the system's usual ones when it is not set.
std::vector<std::string> executableExtensions() {
  std::vector<std::string> extensions;
  for (std::string& e : splitList(environmentVariable(L"PATHEXT"))) {
    if (e.size() > 1 && e.front() == '.') extensions.push_back(toLower(e));
  }
  if (extensions.empty()) extensions = {".com", ".exe", ".bat", ".cmd"};
  return extensions;
}

bool isFile(const std::string& path) {
  const auto wide = systemPath(path);
  if (!wide) return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// `path` itself when it already ends in one of the extensions, then `path` with each extension.
std::string withExtension(const std::string& path, const std::vector<std::string>& extensions) {
  const std::size_t dot = path.find_last_of(".\\/:");
  if (dot != std::string::npos && path[dot] == '.') {
    const std::string own = toLower(std::string_view{path}.substr(dot));
    for (const std::string& e : extensions) {
      if (e == own && isFile(path)) return path;
    }
  }
  for (const std::string& e : extensions) {
    if (std::string candidate = path + e; isFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

Result<std::string> findExecutable(std::string_view name) {
  if (name.empty()) return fail("no program name given");
  const std::vector<std::string> extensions = executableExtensions();
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    if (std::string found = withExtension(std::string{name}, extensions); !found.empty()) {
      return found;
    }
    return fail(fmt::format("{}: not an executable file", name));
  }
  for (const std::string& folder : splitList(environmentVariable(L"PATH"))) {
    if (!isAbsolutePath(folder)) continue;
    if (std::string found = withExtension(joinPath({folder, name}), extensions); !found.empty()) {
      return found;
    }
  }
  return fail(fmt::format("\"{}\": executable file not found in %PATH%", name));
}

}  // namespace recomp::sys
