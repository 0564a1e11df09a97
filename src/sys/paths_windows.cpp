#include "sys/paths.h"

namespace recomp::sys {

PathStyle nativePathStyle() {
  return PathStyle::windows;
}

char pathSeparator() {
  return '\\';
}

// userConfigDir, userHomeDir and tempDir of Windows follow here.

}  // namespace recomp::sys
