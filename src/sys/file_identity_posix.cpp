/*
 * Answers from stat and realpath, which both follow links; a failure comes back as nothing,
 * without its cause.
 */
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "sys/file_identity.h"

namespace recomp::sys {

std::optional<FileIdentity> fileIdentity(std::string_view path) {
  const std::string p{path};
  struct stat st {};
  // c_str() ends at the first NUL, so a path holding one would be looked up as a shorter,
  // different path.
  if (p.find('\0') != std::string::npos || ::stat(p.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::string> resolvedPath(std::string_view path) {
  const std::string p{path};
  if (p.find('\0') != std::string::npos) return std::nullopt;
  // Given a null buffer, realpath allocates its result with malloc, so free must release it.
  const std::unique_ptr<char, decltype(&std::free)> real{::realpath(p.c_str(), nullptr),
                                                         &std::free};
  if (!real) return std::nullopt;
  return std::string{real.get()};
}

}  // namespace recomp::sys
