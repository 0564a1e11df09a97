// The file that keeps how long each step of the last successful build took, for the next
// build's estimate of the time left. It lies beside the state file but apart from it, so the
// state file's bytes stay as they are.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recomp::port {

// The most steps a file keeps, the longest time one step may have in it (ten digits of
// milliseconds, some 115 days), and so the largest file that is read.
inline constexpr std::size_t maxTimedSteps = 1000;
inline constexpr std::chrono::milliseconds maxStepTime{9'999'999'999};
inline constexpr std::size_t maxStepTimesFile = std::size_t{16} << 10;

// The file's first line, which tells it from any other file.
inline constexpr std::string_view stepTimesHeader = "recomp step times 1";

// The header line, then one line per step, step 1 first: its time in whole milliseconds,
// decimal, each line ending in a line feed. Times are clamped to 0 .. maxStepTime; more than
// maxTimedSteps steps give "" (nothing worth keeping).
std::string encodeStepTimes(std::span<const std::chrono::milliseconds> times);

// The times of a file's bytes; empty for anything that is not exactly such a file of 1 to
// maxTimedSteps steps (damaged, cut short, foreign, too large).
std::vector<std::chrono::milliseconds> decodeStepTimes(std::string_view bytes);

// Beside the state file: its path without ".json", followed by "-steps.txt". The state files
// all end in ".json", so this name is never one of theirs.
std::string stepTimesPath(std::string_view statePath);

}  // namespace recomp::port
