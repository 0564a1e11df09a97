// Frames whose console lines are compiler commands of 20 000 characters, at k = 2: the
// progress screen with its 14 lines shown and the failure screen with its tail of 12. "first"
// draws lines the window has never seen (new text each iteration, fed through `out` outside
// the clock); "later" draws the same lines again, as every following frame does. `Draw`
// records the frame (what runs with the App's lock held); "+rasterise" also paints all of it
// into the canvas, as a full repaint does. "unbounded" puts the lines into the transcript
// whole, bypassing `out`, so that fitting them is all that keeps the frame short.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/embedded.h"
#include "gfx/canvas.h"
#include "gfx/draw_list.h"

namespace {

using namespace recomp;

constexpr double deviceScaleFactor = 2;
constexpr std::size_t lineLength = 20000;

class Host final : public gfx::Host {
 public:
  double deviceScale() const override { return deviceScaleFactor; }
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
};

std::unique_ptr<app::App> windowApp() {
  auto a = std::make_unique<app::App>();
  a->m = *port::decodeManifest(embedded::launcherJson());
  a->accent = port::parseAccent(a->m.Accent);
  for (auto bytes : {embedded::fontRegular(), embedded::fontBold(), embedded::fontMono()}) {
    a->srcs.push_back(*gfx::FaceSource::parse(bytes));
  }
  a->start = std::chrono::system_clock::now();
  return a;
}

// A failing compiler command as ninja prints it: `lineLength` characters, made different for
// each `serial` so that nothing cached from an earlier one serves it.
std::string compilerCommand(std::size_t serial) {
  std::string line = "FAILED: src/engine/CMakeFiles/engine.dir/unit_" + std::to_string(serial) +
                     ".cpp.o /usr/bin/c++ -DENGINE_BUILD=" + std::to_string(serial);
  for (int i = 0; line.size() < lineLength; ++i) {
    line += " -I/home/user/port/build/_deps/library_" + std::to_string(i) + "-src/include";
  }
  line.resize(lineLength - 24);
  line += " -c unit_" + std::to_string(serial % 100000) + ".cpp";
  line.resize(lineLength, 'x');
  return line;
}

// Feeds `count` new lines of `lineLength` characters, the last one finished like the rest.
void feedLines(app::App& a, std::size_t count, std::size_t& serial, bool bounded) {
  a.transcript.lines = {std::string{}};
  for (std::size_t i = 0; i < count; ++i) {
    if (bounded) {
      a.out(compilerCommand(serial++) + "\n", nullptr);
    } else {
      a.transcript.lines.back() = compilerCommand(serial++);
      a.transcript.lines.emplace_back();
    }
  }
}

struct Case {
  app::screen scr;
  std::size_t count;
  bool first;
  bool paint;
  bool bounded;
};

void setUp(app::App& a, const Case& c, std::size_t& serial) {
  a.scr = c.scr;
  a.details = true;
  a.transcript.stepText = "Compiling the port";
  a.transcript.steps = 12;
  a.transcript.step = 7;
  a.reason = "The setup ended with exit code 1.";
  feedLines(a, c.count, serial, c.bounded);
}

void frame(benchmark::State& state, Case c) {
  auto a = windowApp();
  Host host;
  const gfx::Size size = a->Layout(host, 900, 580);
  std::size_t serial = 0;
  setUp(*a, c, serial);
  gfx::Canvas canvas(size.width, size.height);
  {
    gfx::DrawList warm(size.width, size.height);  // faces made, earlier lines drawn
    a->Draw(host, warm);
  }
  for (auto _ : state) {
    if (c.first) {
      state.PauseTiming();
      feedLines(*a, c.count, serial, c.bounded);
      state.ResumeTiming();
    }
    gfx::DrawList target(size.width, size.height);
    a->Draw(host, target);
    if (c.paint) gfx::rasterise(target, canvas, canvas.bounds());
    benchmark::DoNotOptimize(target.commands().size());
    benchmark::DoNotOptimize(canvas.pixels());
  }
}

const bool registered = [] {
  const auto add = [](const std::string& name, Case c) {
    benchmark::RegisterBenchmark(name.c_str(), frame, c)->Unit(benchmark::kMillisecond);
  };
  for (const bool paint : {false, true}) {
    for (const bool first : {true, false}) {
      const std::string when = std::string{first ? "first" : "later"} + (paint ? "+rasterise" : "");
      add("longLines/progress14/k2/" + when, {app::screenWork, 14, first, paint, true});
      add("longLines/failure12/k2/" + when, {app::screenFail, 12, first, paint, true});
    }
  }
  for (const bool first : {true, false}) {
    const std::string when = std::string{first ? "first" : "later"} + "/unbounded";
    add("longLines/progress14/k2/" + when, {app::screenWork, 14, first, false, false});
    add("longLines/failure12/k2/" + when, {app::screenFail, 12, first, false, false});
  }
  return true;
}();

}  // namespace
