// The input layout of the targets that take several texts: the texts one after the other,
// separated by NUL bytes, so that seeds can be written by hand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace recomp::fuzz {

// The NUL-separated pieces of the input; at most `most` pieces, the last one taking the rest.
inline std::vector<std::string_view> splitInput(const std::uint8_t* data, std::size_t size,
                                                std::size_t most = SIZE_MAX) {
  const std::string_view in{reinterpret_cast<const char*>(data), size};
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  while (pieces.size() + 1 < most) {
    const std::size_t nul = in.find('\0', from);
    if (nul == std::string_view::npos) break;
    pieces.push_back(in.substr(from, nul - from));
    from = nul + 1;
  }
  pieces.push_back(in.substr(std::min(from, in.size())));
  return pieces;
}

}  // namespace recomp::fuzz
