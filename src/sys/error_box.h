// A modal error box, for failures before or outside the window.
#pragma once

#include <string_view>

namespace recomp::sys {

// The window library's error box: shown and waited for; false when no display can show it.
using DrawnErrorBox = bool (*)(std::string_view caption, std::string_view text);

// Shows `text` in a modal error box captioned `caption` and returns when the user dismisses
// it; where no display exists it returns at once (so say it elsewhere first). Windows: the
// system's own box. Elsewhere the system has none of its own: `drawn` shows it (this layer
// knows no window library).
void showErrorBox(std::string_view caption, std::string_view text, DrawnErrorBox drawn);

}  // namespace recomp::sys
