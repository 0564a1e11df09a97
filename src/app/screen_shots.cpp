// Screenshot mode: six fixed scenes, one every eight ticks, each saved as screen-N.png by the
// first frame drawn six ticks after it was set up; then the program quits.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "app/app.h"
#include "core/paths.h"
#include "gfx/canvas.h"
#include "gfx/png.h"
#include "sys/file.h"
#include "sys/fs.h"
#include "sys/user_folders.h"

namespace recomp::app {
namespace {

constexpr std::string_view commonTranscript[] = {
    "[2/11] Copying your copy of Ember Coast 2 into game\\",
    "  Already in game\\ (skipping).",
    "",
    "[3/11] Ashen Tide: analysing emberx.exe (seconds)",
    "  Already done (skipping).",
    "",
    "[4/11] Ashen Tide: finding every function (about 15 minutes, once)",
    "  Disassembling...",
};

constexpr std::string_view failedTranscript[] = {
    "",
    "[1/11] Checking the tools the pipeline needs",
    "  Python: py -3",
    "  Visual Studio 2022 with the C++ tools is not installed.",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one long line
    "  Install the Visual Studio 2022 Build Tools with the C++ workload now (winget, about 3 GB, "
    "asks for admin)? yes",
    "",
    "Setup stopped: the Visual Studio Build Tools did not install. Install them with 'Desktop "
    "development with C++', then run Setup.cmd again.",
};

// A file name that the first alternative of a Files entry accepts: "*" as "game", "?" as "x".
std::string sampleName(std::string_view entry) {
  std::string name;
  for (const char c : entry.substr(0, entry.find('|'))) {
    if (c == '*') {
      name += "game";
    } else {
      name += c == '?' ? 'x' : c;
    }
  }
  return name;
}

// A Steam library folder under the temporary folder with empty files for every entry; errors
// are ignored, so a file that cannot be made leaves the game not found.
std::string makeSampleGame(const port::manifest& m) {
  std::string dir = joinPath({sys::tempDir(), "SteamLibrary", "steamapps", "common", m.Game.Steam});
  (void)sys::makeDirs(dir, 0755);
  for (const std::string& entry : m.Game.Files) {
    (void)sys::File::create(joinPath({dir, sampleName(entry)}), 0644);
  }
  return dir;
}

}  // namespace

void App::shotScene() {
  if (frame % 8 != 1) return;
  std::lock_guard lock{mu};
  start = std::chrono::system_clock::now() - std::chrono::seconds{754};
  transcript.lines.assign(std::begin(commonTranscript), std::end(commonTranscript));
  transcript.step = 4;
  transcript.steps = 11;
  transcript.stepText = "Ashen Tide: finding every function (about 15 minutes, once)";
  msg.clear();
  switch (shotN) {
    case 0:
      st.Game = makeSampleGame(m);
      scr = screenStart;
      found = "Found in your Steam library";
      break;
    case 1:
      scr = screenStart;
      st.Game.clear();
      break;
    case 2:
      scr = screenWork;
      details = false;
      break;
    case 3:
      scr = screenWork;
      details = true;
      break;
    case 4:
      scr = screenDone;
      launchers = {joinPath({repoDir(), "Ashen Tide (recomp).cmd"}),
                   joinPath({repoDir(), "Ember Coast 2 (recomp).cmd"})};
      break;
    case 5:
      scr = screenFail;
      logPath = "x";
      reason =
          "the Visual Studio Build Tools did not install. Install them with 'Desktop development "
          "with C++', then run Setup.cmd again.";
      transcript.lines.insert(transcript.lines.end(), std::begin(failedTranscript),
                              std::end(failedTranscript));
      break;
    default:
      quitting = true;
      break;
  }
}

void App::saveShot(const gfx::DrawList& target) {
  if (shotSaved == frame) return;  // the loop may draw a tick's frame more than once
  shotSaved = frame;
  gfx::Canvas image(target.width(), target.height());
  gfx::rasterise(target, image, image.bounds());
  (void)sys::makeDirs(shots, 0755);
  const std::string path = joinPath({shots, fmt::format("screen-{}.png", shotN)});
  if (auto file = sys::File::create(path, 0666)) {
    if (auto png = gfx::encodePng(image)) (void)file->write(*png);
    (void)file->close();
  }
  ++shotN;
}

}  // namespace recomp::app
