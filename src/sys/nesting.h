// Whether one folder lies inside another as the file system sees them, not as their texts
// read: links and junctions followed, names compared as the file system compares them
// (whatever their case on Windows).
#pragma once

#include <string_view>

namespace recomp::sys {

enum class Nesting { apart, same, inside };

// Where `inner` stands to the existing `outer`: the same folder, inside it, or apart. `inner`
// is taken in its clean form (cleanPath: the form in which joined paths reach the system; a
// relative one from the current folder) and need not exist yet: its longest existing part
// decides. `outer` is taken as the system takes it, `..` after a link included. Apart when
// `outer` does not exist.
Nesting nesting(std::string_view inner, std::string_view outer);

}  // namespace recomp::sys
