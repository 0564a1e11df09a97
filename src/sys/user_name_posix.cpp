/*
 * Asks the password database for the name behind the effective user id.
 */
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "sys/user_name.h"

namespace recomp::sys {

std::optional<std::string> userName() {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // An id without an entry can give 0 with found null.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_name || found->pw_name[0] == '\0') {
    return std::nullopt;
  }
  return std::string{found->pw_name};
}

}  // namespace recomp::sys
