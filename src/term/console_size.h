// The size of every console made here, which the output cleaner also counts with.
#pragma once

namespace recomp::term {

inline constexpr int kConsoleColumns = 250;
inline constexpr int kConsoleRows = 50;

}  // namespace recomp::term
