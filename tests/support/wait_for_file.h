// Waits for a file that another process writes.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace recomp::test {

// Polls until `path` is a file; bounded, so that a child that never writes it fails the test
// instead of hanging it.
inline bool waitForFile(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return true;
    std::this_thread::yield();
  }
  return false;
}

}  // namespace recomp::test
