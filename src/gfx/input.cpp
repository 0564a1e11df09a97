/*
 * Turns SDL events into the program's keys and pad presses. Key codes go through a plain table;
 * controller events go through Pads::handle, which keeps the open controllers and, per joystick
 * id, the stick state that StickSides::move reads and updates. Button-down events map directly,
 * while stick motion gives a press only when an axis newly reaches a side.
 */
#include "gfx/input.h"

namespace recomp::gfx {

std::optional<Key> keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_TAB:
      return Key::tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::enter;
    case SDLK_SPACE:
      return Key::space;
    case SDLK_ESCAPE:
      return Key::escape;
    case SDLK_UP:
      return Key::up;
    case SDLK_DOWN:
      return Key::down;
    case SDLK_LEFT:
      return Key::left;
    case SDLK_RIGHT:
      return Key::right;
    default:
      return std::nullopt;
  }
}

std::optional<PadButton> StickSides::move(bool vertical, int value) {
  std::optional<PadButton>& held = vertical ? y_ : x_;
  const PadButton low = vertical ? PadButton::up : PadButton::left;
  const PadButton high = vertical ? PadButton::down : PadButton::right;
  std::optional<PadButton> side;
  if (value <= -pressAt) side = low;
  if (value >= pressAt) side = high;
  // Between the two thresholds nothing changes: 17000 presses the high side, 12000 keeps it held,
  // 17000 again gives no press, and 7000 releases it so that the next push counts.
  if (side && side != held) {
    held = side;
    return side;
  }
  if (value > -releaseAt && value < releaseAt) held.reset();
  return std::nullopt;
}

Pads::Pads() : started_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {}

Pads::~Pads() {
  // Controllers must be closed while the subsystem still runs; left to the member's own
  // destructor, they would be closed after it has quit.
  open_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::optional<PadPress> Pads::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Sent for every controller there at the start as well.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        // The added event's `which` is a device index, but the removal and axis events carry the
        // instance id, so both maps are keyed by the latter.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // Opened again, SDL hands back the same controller with its count raised: the reset
        // closes it once, so one reference is held.
        open_[id].reset(c);
      }
      return std::nullopt;
    case SDL_CONTROLLERDEVICEREMOVED:
      open_.erase(e.cdevice.which);
      sticks_.erase(e.cdevice.which);
      return std::nullopt;
    case SDL_CONTROLLERBUTTONDOWN:
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          return PadPress{PadButton::up};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          return PadPress{PadButton::down};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          return PadPress{PadButton::left};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          return PadPress{PadButton::right};
        case SDL_CONTROLLER_BUTTON_A:
          return PadPress{PadButton::a};
        case SDL_CONTROLLER_BUTTON_B:
          return PadPress{PadButton::b};
        default:
          return std::nullopt;
      }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // The first motion of a controller creates its entry here, with neither axis holding a
        // side.
        if (const auto side = sticks_[e.caxis.which].move(e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY,
                                                          e.caxis.value)) {
          return PadPress{*side};
        }
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace recomp::gfx
