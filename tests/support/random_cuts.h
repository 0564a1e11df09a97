// Output cut the way reads may cut it, for tests that compare pieces with the whole.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace recomp::test {

// `s` in blocks of 1 to 4096 bytes, small ones as likely as large ones.
inline std::vector<std::string> cutRandomly(std::mt19937& random, const std::string& s) {
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t most = std::size_t{1} << std::uniform_int_distribution<int>{0, 12}(random);
    const std::size_t size = std::uniform_int_distribution<std::size_t>{1, most}(random);
    blocks.push_back(s.substr(at, size));
    at += size;
  }
  return blocks;
}

}  // namespace recomp::test
