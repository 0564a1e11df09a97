// The path rules of the system this build is for.
#include "core/paths.h"

namespace recomp {

PathStyle nativePathStyle() {
  return PathStyle::windows;
}

char pathSeparator() {
  return '\\';
}

}  // namespace recomp
