// The loop's input from SDL's events: the keys it answers to, and the game controllers' buttons
// and left stick, fed as synthetic events.
#include "gfx/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace recomp::gfx {
namespace {

TEST(Input, KeysTheProgramAnswersTo) {
  struct Case {
    SDL_Keycode code;
    std::optional<Key> want;
  };
  for (const Case c :
       {Case{SDLK_TAB, Key::tab}, Case{SDLK_RETURN, Key::enter}, Case{SDLK_KP_ENTER, Key::enter},
        Case{SDLK_SPACE, Key::space}, Case{SDLK_ESCAPE, Key::escape}, Case{SDLK_UP, Key::up},
        Case{SDLK_DOWN, Key::down}, Case{SDLK_LEFT, Key::left}, Case{SDLK_RIGHT, Key::right},
        Case{SDLK_a, std::nullopt}, Case{SDLK_F4, std::nullopt}}) {
    EXPECT_EQ(keyOf(c.code), c.want) << SDL_GetKeyName(c.code);
  }
}

// One axis's positions in turn and the sides they press.
TEST(Input, TheStickPressesASideOnceUntilItComesBack) {
  using B = PadButton;
  struct Case {
    const char* what;
    bool vertical;
    std::vector<int> positions;
    std::vector<std::optional<B>> want;
  };
  const std::optional<B> none;
  const Case cases[] = {
      {"pushed and held", false, {20000, 32767, 20000}, {B::right, none, none}},
      {"just short of pressing", false, {15999, -15999}, {none, none}},
      {"at the press line", true, {16000, -16000}, {B::down, B::up}},
      {"the margin keeps it pressed",
       true,
       {-20000, -9000, -8000, -20000},
       {B::up, none, none, none}},
      {"inside the margin it lets go", true, {-20000, -7999, -20000}, {B::up, none, B::up}},
      {"flicked through to the other side", false, {-32768, 32767}, {B::left, B::right}},
      {"resting in the middle", false, {0, 100, -100}, {none, none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StickSides stick;
    std::vector<std::optional<B>> got;
    got.reserve(c.positions.size());
    for (const int v : c.positions)
      got.push_back(stick.move(c.vertical, v));
    EXPECT_EQ(got, c.want);
  }
  StickSides both;  // the axes hold their sides apart
  EXPECT_EQ(both.move(false, 20000), B::right);
  EXPECT_EQ(both.move(true, 20000), B::down);
  EXPECT_EQ(both.move(false, 20000), std::nullopt);
}

SDL_Event button(SDL_JoystickID which, SDL_GameControllerButton b) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.which = which;
  e.cbutton.button = static_cast<Uint8>(b);
  e.cbutton.state = SDL_PRESSED;
  return e;
}

SDL_Event axis(SDL_JoystickID which, SDL_GameControllerAxis a, int value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = which;
  e.caxis.axis = static_cast<Uint8>(a);
  e.caxis.value = static_cast<Sint16>(value);
  return e;
}

TEST(Input, AControllersButtonsAndLeftStickBecomePresses) {
  Pads pads;
  std::vector<std::optional<PadPress>> got;
  const auto feed = [&](const SDL_Event& e) { got.push_back(pads.handle(e)); };
  using B = PadButton;
  const std::optional<PadPress> none;
  feed(button(1, SDL_CONTROLLER_BUTTON_DPAD_UP));
  feed(button(1, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
  feed(button(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  feed(button(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  feed(button(1, SDL_CONTROLLER_BUTTON_A));
  feed(button(1, SDL_CONTROLLER_BUTTON_B));
  feed(button(1, SDL_CONTROLLER_BUTTON_X));
  feed(button(1, SDL_CONTROLLER_BUTTON_START));
  feed(axis(1, SDL_CONTROLLER_AXIS_LEFTY, 30000));
  feed(axis(2, SDL_CONTROLLER_AXIS_LEFTY, 30000));  // another controller's own stick
  feed(axis(1, SDL_CONTROLLER_AXIS_LEFTY, 30000));
  feed(axis(1, SDL_CONTROLLER_AXIS_RIGHTX, 30000));
  feed(axis(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000));
  feed(axis(1, SDL_CONTROLLER_AXIS_LEFTX, -30000));
  EXPECT_EQ(got, (std::vector<std::optional<PadPress>>{
                     PadPress{B::up}, PadPress{B::down}, PadPress{B::left}, PadPress{B::right},
                     PadPress{B::a}, PadPress{B::b}, none, none, PadPress{B::down},
                     PadPress{B::down}, none, none, none, PadPress{B::left}}));

  // A controller that goes and comes back starts with its stick at rest.
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 1;
  EXPECT_EQ(pads.handle(removed), none);
  EXPECT_EQ(pads.handle(axis(1, SDL_CONTROLLER_AXIS_LEFTY, 30000)), PadPress{B::down});
}

// A controller connected while the program runs (one of SDL's virtual controllers) is opened,
// so that its presses are heard, until it is removed.
TEST(Input, AControllerConnectedLaterIsOpenedAndHeard) {
  struct JoystickCloser {
    void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
  };
  Pads pads;
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  // The portable build's SDL reads controllers from the kernel alone, without the driver that
  // virtual ones need.
  if (index < 0 && std::string_view{SDL_GetError()}.find("not built") != std::string_view::npos)
    GTEST_SKIP() << SDL_GetError();
  ASSERT_GE(index, 0) << SDL_GetError();
  // The test's own hold on the device, through which it moves the buttons and the stick.
  const std::unique_ptr<SDL_Joystick, JoystickCloser> device(SDL_JoystickOpen(index));
  ASSERT_TRUE(device) << SDL_GetError();
  const SDL_JoystickID id = SDL_JoystickInstanceID(device.get());
  const auto pump = [&] {
    std::vector<PadPress> got;
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e) == 1;) {
      const bool ours = (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.which == id) ||
                        (e.type == SDL_CONTROLLERAXISMOTION && e.caxis.which == id);
      const auto press = pads.handle(e);  // every event: a controller there already is opened
      if (press && ours) got.push_back(*press);
    }
    return got;
  };
  EXPECT_EQ(pump(), std::vector<PadPress>{});  // connected: nothing pressed yet

  SDL_JoystickSetVirtualButton(device.get(), SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  EXPECT_EQ(pump(), std::vector<PadPress>{{PadButton::a}});
  SDL_JoystickSetVirtualButton(device.get(), SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  SDL_JoystickSetVirtualAxis(device.get(), SDL_CONTROLLER_AXIS_LEFTX, -30000);
  EXPECT_EQ(pump(), std::vector<PadPress>{{PadButton::left}});

  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  EXPECT_EQ(pump(), std::vector<PadPress>{});
}

}  // namespace
}  // namespace recomp::gfx
