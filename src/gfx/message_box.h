// A modal error box through the window library, for failures before or outside the window.
#pragma once

#include <string_view>

namespace recomp::gfx {

// Shows the box and waits until the user dismisses it; false when no display can show it.
bool showErrorBox(std::string_view title, std::string_view text);

}  // namespace recomp::gfx
