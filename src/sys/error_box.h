// The error message box of a fatal stop.
#pragma once

#include <string_view>

namespace recomp::sys {

// Shows `text` in a modal error box captioned "recomp installer" and returns when the user
// dismisses it. Where no display exists it returns at once (the caller has already written
// the text to standard error).
void alert(std::string_view text);

}  // namespace recomp::sys
