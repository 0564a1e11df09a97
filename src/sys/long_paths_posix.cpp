#include "sys/long_paths.h"

namespace recomp::sys {

bool pathsLimitedTo260() {
  return false;
}

}  // namespace recomp::sys
