// A failed system call as this program reports it: what was being done, then the system's
// words for the error number.
#pragma once

#include <fmt/format.h>

#include <cstring>
#include <expected>
#include <string_view>

#include "core/error.h"

namespace recomp::sys {

inline std::unexpected<Error> systemError(std::string_view what, int error) {
  return fail(fmt::format("{}: {}", what, std::strerror(error)));
}

}  // namespace recomp::sys
