/*
 * Reduces the fetch's frequent reports to a step text and a share done, kept in the app's state.
 * Download and unpack reports first pass the throttle in due, while origin writes at once; show
 * drops both values if the generation has moved on.
 */
#include "app/build_fetch_progress.h"

#include <mutex>

#include "app/app.h"
#include "port/progress.h"
#include "port/transfer_text.h"

namespace recomp::app {

FetchProgress::FetchProgress(App& a, std::uint64_t generation, std::string repo)
    : a_(a), generation_(generation), repo_(std::move(repo)) {
  std::lock_guard lock{a_.mu};
  if (a_.generation != generation_) return;
  ++a_.sourceNumber;  // the sources before it are in place
  a_.fetchShare = 0;
}

void FetchProgress::origin(bool kept) {
  stage_ = Stage::starting;
  rate_ = port::TransferRate{};
  // A kept archive has nothing to download: that part of the source is done.
  show((kept ? "Unpacking " : "Downloading ") + repo_, kept ? port::downloadDone(1, 1) : 0);
}

void FetchProgress::downloaded(std::uint64_t received, std::uint64_t total, Clock::time_point now) {
  // With no announced size (total 0) the end is never recognised, so after the first report only
  // the interval lets figures through.
  if (!due(Stage::downloading, now, total > 0 && received >= total)) return;
  // Dropped reports never reach the rate, so it is fed at the pace of the screen.
  rate_.add(now, received);
  show(port::downloadText(repo_, received, total, rate_.perSecond()),
       port::downloadDone(received, total));
}

void FetchProgress::unpacked(std::size_t written, std::size_t files, Clock::time_point now) {
  if (!due(Stage::unpacking, now, written == files)) return;
  show(port::unpackText(repo_, written, files), port::unpackDone(written, files));
}

bool FetchProgress::due(Stage stage, Clock::time_point now, bool stageEnds) {
  // A report 100 ms after the last one shown is dropped, one at 250 ms passes.
  if (stage != stage_ || stageEnds || now - shown_ >= interval) {
    stage_ = stage;
    shown_ = now;
    return true;
  }
  return false;
}

void FetchProgress::show(std::string text, double share) {
  std::lock_guard lock{a_.mu};
  if (a_.generation != generation_) return;  // a newer build owns the screen
  a_.transcript.stepText = std::move(text);
  a_.fetchShare = share;
}

}  // namespace recomp::app
