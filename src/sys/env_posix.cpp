/*
 * Copies both texts to get the terminating zeros setenv needs; an existing value is replaced.
 */
#include <cstdlib>
#include <string>

#include "sys/env.h"

namespace recomp::sys {

bool setEnv(std::string_view name, std::string_view value) {
  return ::setenv(std::string{name}.c_str(), std::string{value}.c_str(), 1) == 0;
}

}  // namespace recomp::sys
