// Finding a program on the search path.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::sys {

// The path of the executable `name`. A name with a folder part is taken as it is and must be an
// existing executable file. Any other name is looked up in the folders of PATH, in order; on
// Windows each extension of PATHEXT is tried as well, and the result is a full path. Folders on
// PATH that are not absolute (an empty entry, ".") are skipped, and neither the current folder
// nor the program's own folder is searched unless PATH names it in full, so a file dropped where
// the program happens to run cannot stand in for a system program.
Result<std::string> findExecutable(std::string_view name);

}  // namespace recomp::sys
