/*
 * Works out the user's folders from environment variables alone, read anew on each call; whether a
 * folder exists is not checked.
 */
#include <cstdlib>

#include "core/paths.h"
#include "sys/user_folders.h"

namespace recomp::sys {
namespace {

// Unset and empty variables both give an empty view; it points into the environment, so callers
// copy what they return.
std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::optional<std::string> userConfigDir() {
  // A relative $XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  if (const std::string_view xdg = env("XDG_CONFIG_HOME"); xdg.starts_with('/')) {
    return std::string{xdg};
  }
  const std::string_view home = env("HOME");
  if (home.empty()) return std::nullopt;
  return joinPath({home, ".config"});
}

std::optional<std::string> userCacheDir() {
  // With XDG_CACHE_HOME "cache" and HOME "/home/u" the result is "/home/u/.cache".
  if (const std::string_view xdg = env("XDG_CACHE_HOME"); xdg.starts_with('/')) {
    return std::string{xdg};
  }
  const std::string_view home = env("HOME");
  if (home.empty()) return std::nullopt;
  return joinPath({home, ".cache"});
}

std::optional<std::string> userHomeDir() {
  const std::string_view home = env("HOME");
  if (home.empty()) return std::nullopt;
  return std::string{home};
}

std::string tempDir() {
  const std::string_view dir = env("TMPDIR");
  // Unlike the XDG variables, a relative TMPDIR is accepted.
  return dir.empty() ? "/tmp" : std::string{dir};
}

}  // namespace recomp::sys
