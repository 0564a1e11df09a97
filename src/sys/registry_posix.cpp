#include "sys/registry.h"

namespace recomp::sys {

// There is no registry here: every value is absent.
std::string regValue(std::string_view) {
  return {};
}

}  // namespace recomp::sys
