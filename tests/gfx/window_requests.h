// The window's close request and the system's request to end, as a window client sees them on a
// real window, shared by the systems' window tests: a close request is seen on the one tick after
// it came, and the quit event apart from it.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "gfx/window.h"

namespace recomp::gfx {

class RequestClient final : public WindowClient {
 public:
  struct Seen {
    bool close = false, quit = false;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  std::vector<Seen> seen;  // per tick

  Size Layout(Host&, int outsideWidth, int outsideHeight) override {
    return {outsideWidth, outsideHeight};
  }
  Result<Flow> Update(Host& host) override {
    seen.push_back({host.closeRequested(), host.quitRequested()});
    SDL_Event e{};
    if (seen.size() == 1) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      (void)SDL_PushEvent(&e);
    }
    if (seen.size() == 4) {
      e.type = SDL_QUIT;
      (void)SDL_PushEvent(&e);
    }
    return host.quitRequested() || seen.size() > 10 ? Flow::terminate : Flow::proceed;
  }
  void Draw(Host&, DrawList&) override {}
};

inline void expectEachRequestOnItsOwnTick() {
  RequestClient client;
  const Status ran = runWindow(client, {.title = "requests", .width = 200, .height = 100});
  EXPECT_TRUE(ran) << (ran ? "" : ran.error().message());
  using Seen = RequestClient::Seen;
  EXPECT_EQ(client.seen,
            (std::vector<Seen>{
                {false, false}, {true, false}, {false, false}, {false, false}, {false, true}}));
}

}  // namespace recomp::gfx
