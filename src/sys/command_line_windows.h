// A Windows command line taken apart into its arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recomp::sys {

// The arguments of `line` as CommandLineToArgvW splits it, each converted to UTF-8; nothing
// when the system cannot split it. An empty line gives the path of this program alone.
std::optional<std::vector<std::string>> splitCommandLine(std::wstring_view line);

}  // namespace recomp::sys
