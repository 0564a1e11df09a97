// What both ways of starting a program here (posix_spawn in the process launcher, the keeper's
// own fork and execve in the console runner) prepare before the child exists: a path that does
// not depend on the folder the child starts in, and the arrays that execve takes.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"

namespace recomp::sys {

// `path` as seen from our current folder: a relative path gets that folder in front, so that
// a child starting in another folder still finds it.
Result<std::string> absoluteFromHere(std::string path);

// The null-terminated argument array: `path` as the program's name, then `args`. It points into
// both, which must outlive it.
std::vector<char*> argumentArray(const std::string& path, std::span<const std::string> args);

// Our environment with `additions` in place of the variables of the same names, as strings of
// its own and the null-terminated array that points to them.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& additions);
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;

  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace recomp::sys
