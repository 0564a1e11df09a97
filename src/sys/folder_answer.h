// What a folder dialog printed, as a folder.
#pragma once

#include <string>
#include <string_view>

namespace recomp::sys {

// The folder that a folder dialog printed: white space removed at both ends, then, in an
// answer of two or more characters, every slash and backslash at its end, except that a drive
// root keeps its separator ("C:\"), so it does not turn into the drive's current folder.
// "" when nothing is left.
std::string folderAnswer(std::string_view output);

}  // namespace recomp::sys
