#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/paths.h"
#include "sys/search_path.h"

namespace recomp::sys {
namespace {

// Empty when `path` is a regular file that we may execute, else why not.
std::string notExecutable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  // Directories usually carry execute permission too, so the access check alone would accept them.
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (::access(path.c_str(), X_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

Result<std::string> findExecutable(std::string_view name) {
  if (name.empty()) return fail("no program name given");
  if (name.find('/') != std::string_view::npos) {
    std::string path{name};
    if (std::string why = notExecutable(path); !why.empty()) {
      return fail(fmt::format("{}: {}", name, why));
    }
    return path;
  }
  const char* searchPath = std::getenv("PATH");
  std::string_view folders = searchPath ? searchPath : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // Without a colon this was the last entry; npos + 1 would wrap to 0 and repeat it forever.
    folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate = joinPath({folder, name});
    if (notExecutable(candidate).empty()) return candidate;
  }
  return fail(fmt::format("\"{}\": executable file not found in PATH", name));
}

}  // namespace recomp::sys
