// Helpers of the runner tests on both systems.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "term/runner.h"

namespace recomp::test {

// Reads the command's console until the end of output.
inline std::string readToEnd(term::Proc& proc) {
  std::string all;
  std::array<char, 4096> buffer;
  for (;;) {
    auto n = proc.Read(buffer);
    EXPECT_TRUE(n) << n.error().message();
    if (!n || *n == 0) return all;
    all.append(buffer.data(), *n);
  }
}

}  // namespace recomp::test
