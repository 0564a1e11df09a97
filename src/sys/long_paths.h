// Whether the system holds programs to paths of 260 characters.
#pragma once

namespace recomp::sys {

// Windows: true unless long paths are turned on for the whole system (the LongPathsEnabled
// switch of the file system's settings); a program that has not declared itself long-path
// aware, as many build tools have not, is held to the limit either way. Elsewhere: false.
bool pathsLimitedTo260();

}  // namespace recomp::sys
