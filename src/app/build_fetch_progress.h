// One source's fetch as the progress screen shows it: the step text and how much of the source
// is done, for the bar.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/transfer_rate.h"

namespace recomp::app {

struct App;

// The transfer and the unpacking report far more often than anyone can read: the figures reach
// the screen (under `mu`, for the build of `generation` only) when the stage changes, at the
// end of a stage, and otherwise at most every `interval`. Calls must not overlap.
class FetchProgress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto interval = std::chrono::milliseconds(250);

  // One per source, made when its turn comes in the build's order: making it counts the
  // sources before it as in place on the bar.
  FetchProgress(App& a, std::uint64_t generation, std::string repo);

  // The archive is about to be read: kept from an earlier download, or downloaded now.
  void origin(bool kept);
  // Bytes received so far and the announced size (0 when none).
  void downloaded(std::uint64_t received, std::uint64_t total,
                  Clock::time_point now = Clock::now());
  // Files written so far of all the archive's files.
  void unpacked(std::size_t written, std::size_t files, Clock::time_point now = Clock::now());

 private:
  enum class Stage { starting, downloading, unpacking };
  // Whether figures of `stage` at `now` are to be shown.
  bool due(Stage stage, Clock::time_point now, bool stageEnds);
  void show(std::string text, double share);

  App& a_;
  std::uint64_t generation_;
  std::string repo_;
  Stage stage_ = Stage::starting;
  Clock::time_point shown_{};
  port::TransferRate rate_;
};

}  // namespace recomp::app
