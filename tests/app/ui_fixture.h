// An App ready to be driven by hand, frame by frame, without a window: the fixture manifest,
// the real faces, a build root and a game folder in a temporary folder, and a host whose
// input the test sets.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <span>
#include <vector>

#include "app/app.h"
#include "gfx/canvas.h"
#include "gfx/draw_list.h"
#include "gfx/window.h"
#include "support/faces.h"
#include "support/temp_dir.h"
#include "test_embedded.h"

namespace recomp::app::test {

class FakeHost final : public gfx::Host {
 public:
  double scale = 1;
  bool close = false;
  bool quit = false;
  bool pressed = false;
  gfx::Point at{INT_MIN / 2, INT_MIN / 2};
  gfx::CursorShape shape = gfx::CursorShape::arrow;
  int shapeCalls = 0;
  int attentionCalls = 0;
  bool hasFocus = true;
  std::vector<gfx::KeyPress> pressedKeys;  // the keys of the next tick
  std::vector<gfx::PadPress> pressedPad;   // the controller buttons of the next tick
  // What the last tick allowed: none (the fixed rate), a time, or gfx::restForever.
  std::optional<std::chrono::milliseconds> rested;

  double deviceScale() const override { return scale; }
  bool closeRequested() const override { return close; }
  bool quitRequested() const override { return quit; }
  bool leftPressed() const override { return pressed; }
  gfx::Point cursor() const override { return at; }
  void setCursor(gfx::CursorShape s) override {
    shape = s;
    ++shapeCalls;
  }
  bool focused() const override { return hasFocus; }
  std::uintptr_t systemHandle() const override { return 0; }
  void askForAttention() override { ++attentionCalls; }
  std::span<const gfx::KeyPress> keys() const override { return pressedKeys; }
  std::span<const gfx::PadPress> padPresses() const override { return pressedPad; }
  void rest(std::chrono::milliseconds limit) override { rested = limit; }
};

class UiFixture : public ::testing::Test {
 protected:
  recomp::test::TempDir tmp;
  std::unique_ptr<App> app = std::make_unique<App>();
  App& a = *app;
  FakeHost host;

  UiFixture() {
    a.m = *port::decodeManifest(testdata::fixtureManifest());
    a.accent = port::parseAccent(a.m.Accent);
    a.srcs = recomp::test::faceSources();
    a.st.Root = tmp.mkdir("root");
  }

  // A folder that holds the fixture game.
  std::string makeGame() const {
    tmp.write("game/game.exe");
    tmp.write("game/DATA.pak");
    return tmp.path("game");
  }

  // One tick: Layout, Update, Draw, as the window's loop runs them.
  Result<gfx::Flow> tick(gfx::DrawList* drawn = nullptr) {
    const gfx::Size size = a.Layout(host, 900, 580);
    host.rested.reset();
    auto flow = a.Update(host);
    host.pressed = false;
    host.pressedKeys.clear();
    host.pressedPad.clear();
    if (flow && *flow == gfx::Flow::proceed) {
      gfx::DrawList frame(size.width, size.height);
      a.Draw(host, frame);
      if (drawn) *drawn = std::move(frame);
    }
    return flow;
  }

  // Layout and Draw alone, rasterised.
  gfx::Canvas render() {
    const gfx::Size size = a.Layout(host, 900, 580);
    gfx::DrawList frame(size.width, size.height);
    a.Draw(host, frame);
    gfx::Canvas canvas(size.width, size.height);
    gfx::rasterise(frame, canvas, canvas.bounds());
    return canvas;
  }

  // The cursor on logical point (x, y), in the middle of its device pixels.
  void pointAt(double x, double y) {
    host.at = {static_cast<int>((x + 0.5) * host.scale), static_cast<int>((y + 0.5) * host.scale)};
  }

  // The texts a frame draws, in order.
  static std::vector<gfx::TextCommand> texts(const gfx::DrawList& d) {
    std::vector<gfx::TextCommand> out;
    for (const auto& c : d.commands()) {
      if (const auto* t = std::get_if<gfx::TextCommand>(&c)) out.push_back(*t);
    }
    return out;
  }
};

}  // namespace recomp::app::test
