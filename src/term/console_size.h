// The size of every console made here, which the output cleaner also counts with.
#pragma once

namespace recomp::term {

inline constexpr int consoleColumns = 250;
inline constexpr int consoleRows = 50;

}  // namespace recomp::term
