// The start screen: a full repaint (the frame recorded, then rasterised whole) at k = 1 and
// k = 2 against a plain fill of the same buffer, and what an idle tick costs when nothing
// changes (record, compare, nothing rasterised). With the system's faces as the program uses
// them: a repaint with a game folder of Japanese names against the same with a Latin one,
// after a first frame.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/embedded.h"
#include "gfx/canvas.h"
#include "gfx/draw_list.h"
#include "gfx/font_fallback.h"
#include "ui/palette.h"

namespace {

using namespace recomp;

class Host final : public gfx::Host {
 public:
  explicit Host(double k) : k_(k) {}
  double deviceScale() const override { return k_; }
  bool closeRequested() const override { return false; }
  bool quitRequested() const override { return false; }
  bool leftPressed() const override { return false; }
  gfx::Point cursor() const override { return {INT_MIN / 2, INT_MIN / 2}; }
  void setCursor(gfx::CursorShape) override {}
  bool focused() const override { return true; }
  std::uintptr_t systemHandle() const override { return 0; }
  void askForAttention() override {}
  std::span<const gfx::KeyPress> keys() const override { return {}; }
  std::span<const gfx::PadPress> padPresses() const override { return {}; }
  void rest(std::chrono::milliseconds) override {}

 private:
  double k_;
};

// The installer's own manifest and faces, a found game in the temporary folder `folder`.
std::unique_ptr<app::App> startApp(const std::string& folder = "recomp-bench-game") {
  auto a = std::make_unique<app::App>();
  a->m = *port::decodeManifest(embedded::launcherJson());
  a->accent = port::parseAccent(a->m.Accent);
  for (auto bytes : {embedded::fontRegular(), embedded::fontBold(), embedded::fontMono()}) {
    a->srcs.push_back(*gfx::FaceSource::parse(bytes));
  }
  const auto game = std::filesystem::temp_directory_path() / folder;
  std::filesystem::create_directories(game);
  std::ofstream exe(game / "ASHEN.EXE");  // the game: one of its executables
  a->st.Game = game.string();
  a->st.Root = "/home/someone/recomp";
  a->found = "Found in your Steam library";
  return a;
}

void repaint(benchmark::State& state, double k) {
  auto a = startApp();
  Host host(k);
  const gfx::Size size = a->Layout(host, 900, 580);
  gfx::Canvas canvas(size.width, size.height);
  for (auto _ : state) {
    gfx::DrawList frame(size.width, size.height);
    a->Draw(host, frame);
    gfx::rasterise(frame, canvas, canvas.bounds());
    benchmark::DoNotOptimize(canvas.pixels());
  }
  state.counters["Mpx"] = size.width * size.height / 1e6;
}

// A repaint after a first frame, with the system's faces for what the embedded ones lack.
void repaintWithFallback(benchmark::State& state, double k, const std::string& folder) {
  auto a = startApp(folder);
  a->kit.fallback = std::make_unique<gfx::FontFallback>();
  Host host(k);
  const gfx::Size size = a->Layout(host, 900, 580);
  gfx::Canvas canvas(size.width, size.height);
  gfx::DrawList first(size.width, size.height);
  a->Draw(host, first);
  for (auto _ : state) {
    gfx::DrawList frame(size.width, size.height);
    a->Draw(host, frame);
    gfx::rasterise(frame, canvas, canvas.bounds());
    benchmark::DoNotOptimize(canvas.pixels());
  }
}

// The first frame of a window: the system's faces are asked for and opened then.
void firstFrameWithFallback(benchmark::State& state, double k, const std::string& folder) {
  for (auto _ : state) {
    state.PauseTiming();
    auto a = startApp(folder);
    a->kit.fallback = std::make_unique<gfx::FontFallback>();
    Host host(k);
    const gfx::Size size = a->Layout(host, 900, 580);
    gfx::Canvas canvas(size.width, size.height);
    state.ResumeTiming();
    gfx::DrawList frame(size.width, size.height);
    a->Draw(host, frame);
    gfx::rasterise(frame, canvas, canvas.bounds());
    benchmark::DoNotOptimize(canvas.pixels());
    state.PauseTiming();
    a.reset();
    state.ResumeTiming();
  }
}

void rasteriseOnly(benchmark::State& state, double k) {
  auto a = startApp();
  Host host(k);
  const gfx::Size size = a->Layout(host, 900, 580);
  gfx::DrawList frame(size.width, size.height);
  a->Draw(host, frame);
  gfx::Canvas canvas(size.width, size.height);
  for (auto _ : state) {
    gfx::rasterise(frame, canvas, canvas.bounds());
    benchmark::DoNotOptimize(canvas.pixels());
  }
}

void fill(benchmark::State& state, double k) {
  gfx::Canvas canvas(static_cast<int>(900 * k), static_cast<int>(580 * k));
  for (auto _ : state) {
    canvas.fill(ui::bg, canvas.bounds());
    benchmark::DoNotOptimize(canvas.pixels());
  }
}

// One tick of the window with nothing changing: Update, Draw, the comparison with the frame
// shown; no pixel is touched.
void idleTick(benchmark::State& state, double k) {
  auto a = startApp();
  Host host(k);
  const gfx::Size size = a->Layout(host, 900, 580);
  gfx::DrawList shown(size.width, size.height);
  a->Draw(host, shown);
  for (auto _ : state) {
    (void)a->Layout(host, 900, 580);
    (void)a->Update(host);
    gfx::DrawList frame(size.width, size.height);
    a->Draw(host, frame);
    benchmark::DoNotOptimize(gfx::changedBoxes(shown, frame));
    shown = std::move(frame);
  }
}

const bool registered = [] {
  for (const double k : {1.0, 2.0}) {
    const std::string name = k == 1.0 ? "k1" : "k2";
    benchmark::RegisterBenchmark(("startScreen/repaint/" + name).c_str(), repaint, k)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("startScreen/repaint/" + name + "/baseline").c_str(), fill, k)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("startScreen/rasterise/" + name).c_str(), rasteriseOnly, k)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("startScreen/rasterise/" + name + "/baseline").c_str(), fill, k)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("startScreen/idleTick/" + name).c_str(), idleTick, k)
        ->Unit(benchmark::kMicrosecond);
    const std::string cjk = "\u30b2\u30fc\u30e0/\u65e5\u672c\u8a9e\u306e\u30d5\u30a9\u30eb\u30c0";
    benchmark::RegisterBenchmark(("startScreen/cjkPath/" + name).c_str(), repaintWithFallback, k,
                                 cjk)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("startScreen/cjkPath/" + name + "/baseline").c_str(),
                                 repaintWithFallback, k, std::string{"games/Latin folder"})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("startScreen/cjkPathFirstFrame/" + name).c_str(),
                                 firstFrameWithFallback, k, cjk)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark(("startScreen/cjkPathFirstFrame/" + name + "/baseline").c_str(),
                                 firstFrameWithFallback, k, std::string{"games/Latin folder"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
  }
  return true;
}();

}  // namespace
