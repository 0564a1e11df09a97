// The window and its fixed-rate loop, as the program sees them: a client with three frame
// operations that the loop calls on the thread that runs it.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"
#include "gfx/draw_list.h"
#include "gfx/geometry.h"
#include "gfx/wake_line.h"

namespace recomp::gfx {

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

enum class CursorShape { arrow, pointer };

// The keys the program answers to; every other key is left out.
enum class Key { tab, enter, space, escape, up, down, left, right };

struct KeyPress {
  Key key = Key::tab;
  bool shift = false;   // held with Shift (Shift+Tab goes backwards)
  bool repeat = false;  // made by holding the key down
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The buttons of a game controller that the program answers to: the d-pad's four sides (the
// left stick pushed towards a side counts as that side) and the face buttons labelled A and B.
enum class PadButton { up, down, left, right, a, b };

struct PadPress {
  PadButton button = PadButton::a;
  friend bool operator==(const PadPress&, const PadPress&) = default;
};

// A rest with no time limit: the next tick waits for an event.
inline constexpr std::chrono::milliseconds restForever = std::chrono::milliseconds::max();

// The window's side of a tick or a frame. Input is a snapshot taken at the start of the tick.
class Host {
 public:
  // Device pixels per logical pixel on the monitor that holds the window.
  virtual double deviceScale() const = 0;
  // The user has asked to close the window (its close button, Alt+F4, the window manager)
  // since the previous tick; it stays open until the loop ends.
  virtual bool closeRequested() const = 0;
  // The system has asked the program to end (a termination signal, the session ending).
  virtual bool quitRequested() const = 0;
  // The left mouse button went down since the previous tick.
  virtual bool leftPressed() const = 0;
  // The cursor in device pixels of the screen image; far outside it when the cursor is not
  // over the window.
  virtual Point cursor() const = 0;
  // Shown from the end of the frame drawn after the call.
  virtual void setCursor(CursorShape shape) = 0;
  // The window has the keyboard focus: the user is looking at it.
  virtual bool focused() const = 0;
  // The window system's handle of the window (Windows: its HWND), for the system's calls that
  // show something of the program outside it; 0 where none is needed.
  virtual std::uintptr_t systemHandle() const = 0;
  // Asks the user to look at the window (its taskbar entry flashes until it has the focus),
  // unless it has the focus already.
  virtual void askForAttention() = 0;
  // The keys pressed since the previous tick, in order.
  virtual std::span<const KeyPress> keys() const = 0;
  // The game controllers' buttons pressed since the previous tick, in order.
  virtual std::span<const PadPress> padPresses() const = 0;
  // Nothing on screen changes by itself for `limit` (restForever: until an event): the loop
  // may wait that long for the tick after this one instead of a tick period. An event (input,
  // a window change, a wake-up from another thread) brings the tick forward again. Asked
  // afresh on every tick; without it the ticks keep their fixed rate.
  virtual void rest(std::chrono::milliseconds limit) = 0;

 protected:
  ~Host() = default;
};

// What Update tells the loop: go on, or the termination marker, which ends the loop normally.
enum class Flow { proceed, terminate };

class WindowClient {
 public:
  virtual ~WindowClient() = default;
  // The size of the screen image in device pixels for a window of the given logical size.
  virtual Size Layout(Host& host, int outsideWidth, int outsideHeight) = 0;
  // One tick; an error ends the loop with that error.
  virtual Result<Flow> Update(Host& host) = 0;
  // One frame, drawn into an empty screen image of Layout's size.
  virtual void Draw(Host& host, DrawList& screen) = 0;
};

struct WindowSettings {
  std::string title;
  int width = 0, height = 0;  // logical pixels; the window is this size at every scale
  int ticksPerSecond = 30;
  WakeLine* wake = nullptr;  // connected to the loop while it runs
  std::string_view icon{};   // a PNG file's bytes shown as the window's icon; none when empty
};

// Opens the window and runs the loop on the calling thread until Update returns the
// termination marker (success) or an error, or the window system fails. Each tick calls
// Layout, Update and Draw in that order; the close button only sets closeRequested. Between
// ticks the thread sleeps in the window system's event wait, a tick period or as long as the
// last tick allowed (Host::rest).
Status runWindow(WindowClient& client, const WindowSettings& settings);

}  // namespace recomp::gfx
