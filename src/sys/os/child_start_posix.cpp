#include "sys/os/child_start_posix.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "sys/os/system_error_posix.h"

namespace recomp::sys {

Result<std::string> absoluteFromHere(std::string path) {
  if (path.starts_with('/')) return path;
  char here[4096];
  if (!::getcwd(here, sizeof here)) return systemError("finding the current folder", errno);
  return fmt::format("{}/{}", here, path);
}

std::vector<char*> argumentArray(const std::string& path, std::span<const std::string> args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

ChildEnvironment::ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& additions) {
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry{*e};
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool replaced =
        std::ranges::any_of(additions, [name](const auto& added) { return added.first == name; });
    if (!replaced) entries_.emplace_back(entry);
  }
  for (const auto& [name, value] : additions)
    entries_.push_back(fmt::format("{}={}", name, value));
  for (std::string& e : entries_)
    pointers_.push_back(e.data());
  pointers_.push_back(nullptr);
}

}  // namespace recomp::sys
