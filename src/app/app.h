// The one application record, shared by the UI thread and the background tasks.
#pragma once

#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/manifest.h"
#include "app/state.h"
#include "gfx/face_source.h"
#include "sys/file.h"

namespace recomp::app {

enum screen : int { screenStart = 0, screenWork = 1, screenDone = 2, screenFail = 3 };

// Made once by start-up and kept until the program ends. The UI thread owns every field but
// those below `mu`, which background tasks touch only while holding it (they hand UI changes
// over through `later`).
struct App {
  manifest m;                 // read-only after start-up
  state st;                   // UI thread only
  std::string stPath;         // read-only after start-up
  colour accent = defaultAccent;  // read-only after start-up
  screen scr = screenStart;   // written on the UI thread (holding mu in build/cancel)
  std::string found;          // how the game folder was found
  std::string msg;            // the notice line under the screen
  bool details = false;       // the progress screen shows the last lines
  double k = 1;               // device scale factor
  std::vector<gfx::FaceSource> srcs;  // regular, bold, monospaced; read-only after start-up
  std::int64_t frame = 0;     // Update calls so far

  std::mutex mu;
  static constexpr std::size_t maxLines = 5000;
  std::deque<std::string> lines{std::string{}};  // transcript; the last element is the open line
  std::int64_t step = 0;
  std::int64_t steps = 0;
  std::string stepText;
  std::chrono::system_clock::time_point start{};
  std::int64_t pid = 0;  // running setup command; 0 when none
  std::string reason;
  std::string logPath;   // the current build's log; UI thread only, read by Draw under mu
  std::string newTag;
  std::string newURL;
  std::vector<std::function<void()>> later;

  std::vector<std::string> launchers;  // UI thread only
  std::string shots;                   // read-only after start-up
  std::int64_t shotN = 0;
  bool quitting = false;

  // The build folder: st.Root joined with the last element of the manifest's repository,
  // computed afresh so a new build root takes effect at once.
  std::string repoDir() const;
  // Writes st to stPath atomically; failures are silent and leave the old file.
  void save() const;
  // Replaces `launchers` with the build folder's launch scripts, sorted by bytes.
  void findLaunchers();

  // Copies `s` to the per-build log (CR written as LF) and adds it to the transcript under
  // `mu`: tabs become four spaces, CR starts the open line afresh, LF finishes it and applies
  // a step line, invalid UTF-8 becomes U+FFFD, and only the newest 5000 lines are kept.
  void out(std::string_view s, sys::File* logf);
  // Sets `reason` under `mu`.
  void setReason(std::string s);

 private:
  void appendTranscript(std::string_view s);  // the transcript part of `out`; `mu` held
};

}  // namespace recomp::app
