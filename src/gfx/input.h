// The input that the loop takes from SDL's events, in the program's own terms: keys, and the
// game controllers, which it opens as they are connected.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>

#include "gfx/window.h"

namespace recomp::gfx {

// The key that an SDL key code stands for, if the program answers to it.
std::optional<Key> keyOf(SDL_Keycode code);

// One controller's left stick as the d-pad's sides. An axis pushed past `pressAt` presses its
// side once; it presses again only after it came back inside `releaseAt`, so a stick held
// near the edge does not press again and again. The other side presses at once.
class StickSides {
 public:
  static constexpr int pressAt = 16000;  // of SDL's 32767
  static constexpr int releaseAt = 8000;

  // A new position of the horizontal or the vertical axis (SDL's: y grows downwards).
  std::optional<PadButton> move(bool vertical, int value);

 private:
  std::optional<PadButton> x_, y_;  // the side each axis holds
};

// The game controllers: those connected at the start and those connected later are opened,
// each removed one is closed; their events become presses.
class Pads {
 public:
  // Starts SDL's controller subsystem; where it cannot start there are no controllers.
  Pads();
  ~Pads();
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;

  // Takes one event: opens or closes a controller, or returns what it presses.
  std::optional<PadPress> handle(const SDL_Event& e);

 private:
  struct Closer {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  bool started_;
  std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, Closer>> open_;
  std::map<SDL_JoystickID, StickSides> sticks_;
};

}  // namespace recomp::gfx
