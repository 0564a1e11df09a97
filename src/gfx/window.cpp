// The loop of runWindow on SDL: one window whose surface shows the canvas, refreshed only where
// a frame's commands differ from the last frame's.
#include "gfx/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/display_dpi.h"
#include "gfx/input.h"
#include "gfx/native_window.h"
#include "gfx/png.h"
#include "gfx/window_fit.h"
#include "gfx/window_setup.h"

namespace recomp::gfx {
namespace {

using Clock = std::chrono::steady_clock;

// Ticks that fell behind by more than this many periods (the window was dragged, the machine
// slept) are dropped instead of run in a burst.
constexpr int maxLateTicks = 4;

Error sdlError(std::string_view what) {
  return Error{"window: " + std::string{what} + ": " + SDL_GetError()};
}

// SDL's video subsystem for the loop's life.
class Video {
 public:
  Video() : ok_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
  ~Video() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct CursorDeleter {
  void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// The part of the display holding `window` that panels and task bars leave free; empty when the
// window system does not say.
ScreenRect usableArea(SDL_Window* window) {
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect r{};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0) return {};
  return {.x = r.x, .y = r.y, .w = r.w, .h = r.h};
}

// The window's frame as the window system states it; none before a window manager has framed
// it, or where there is none.
Frame frameOf(SDL_Window* window) {
  Frame f;
  if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) return {};
  return f;
}

// The window's icon in the window list and the task bar. An icon that does not decode leaves
// the system's own: the window works without one.
void showIcon(SDL_Window* window, std::string_view png) {
  if (png.empty()) return;
  auto image = decodePng(png);
  if (!image) return;
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(image->pixels(), image->width(), image->height(), 32,
                                         image->width() * 4, SDL_PIXELFORMAT_BGRA32));
  if (surface) SDL_SetWindowIcon(window, surface.get());  // SDL keeps a copy
}

class WindowHost final : public Host {
 public:
  WindowHost(SDL_Window* window, const WindowSettings& settings)
      : window_(window),
        settings_(settings),
        arrow_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)),
        hand_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)) {}

  double deviceScale() const override { return scale_; }
  bool closeRequested() const override { return closeRequested_; }
  bool quitRequested() const override { return quitRequested_; }
  bool leftPressed() const override { return leftPressed_; }
  Point cursor() const override { return cursor_; }
  void setCursor(CursorShape shape) override { wantedShape_ = shape; }
  bool focused() const override {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }
  std::uintptr_t systemHandle() const override { return nativeWindow(window_); }
  void askForAttention() override {
    if (!focused()) (void)SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED);
  }
  std::span<const KeyPress> keys() const override { return keys_; }
  std::span<const PadPress> padPresses() const override { return padPresses_; }
  void rest(std::chrono::milliseconds limit) override { rest_ = limit; }

  // How long the tick just run lets the loop wait for the next one; none: a tick period.
  std::optional<std::chrono::milliseconds> restLimit() const { return rest_; }

  void handle(const SDL_Event& e) {
    if (const auto press = pads_.handle(e)) padPresses_.push_back(*press);
    switch (e.type) {
      case SDL_QUIT:  // SIGINT, SIGTERM; never the window's close (see runWindow)
        quitRequested_ = true;
        break;
      case SDL_DISPLAYEVENT:
        usableStale_ = true;
        break;
      case SDL_WINDOWEVENT:
        // Moved, shown, sent to another display: the usable area may be another one.
        usableStale_ = true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          showAll_ = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) leftPressed_ = true;
        break;
      case SDL_KEYDOWN:
        if (const auto key = keyOf(e.key.keysym.sym)) {
          keys_.push_back({.key = *key,
                           .shift = (e.key.keysym.mod & KMOD_SHIFT) != 0,
                           .repeat = e.key.repeat != 0});
        }
        break;
      default:
        break;
    }
  }

  // Reads the scale and the cursor for the coming tick and keeps the window at its logical
  // size in device pixels where the window system does not scale it.
  void beginTick() {
    rest_.reset();
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    if (w > 0 && pw > w) {
      pixelsPerUnit_ = static_cast<double>(pw) / w;
      scale_ = pixelsPerUnit_;
    } else {
      pixelsPerUnit_ = 1;
      const double dpi = displayDpi(window_);
      fit(dpi > 0 ? dpi / 96 : 1, {w, h});
    }
    if (SDL_GetMouseFocus() == window_) {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      cursor_ = {static_cast<int>(x * pixelsPerUnit_), static_cast<int>(y * pixelsPerUnit_)};
    } else {
      cursor_ = {INT_MIN / 2, INT_MIN / 2};
    }
  }

  // The scale within the fit rule (gfx/window_fit.h) for the display that holds the window, and
  // the window sized to it. Placed on that display when it opens and when its frame becomes known
  // (a window manager adds it once the window is shown); moved to another display by the user,
  // it keeps its place.
  void fit(double displayScale, Size now) {
    // The usable area costs a round trip to the X server: read again only after an event that
    // may change it. The frame is SDL's own record, read on every tick.
    if (usableStale_) {
      usable_ = usableArea(window_);
      usableStale_ = false;
    }
    const FitInputs inputs{
        .displayScale = displayScale, .usable = usable_, .frame = frameOf(window_)};
    // Asked for once per change: a window manager that insists on another size wins.
    if (inputs == fitted_) return;
    const bool place = !fitted_ || fitted_->frame != inputs.frame;
    fitted_ = inputs;
    const Placement p =
        placeWindow(settings_.width, settings_.height, displayScale, inputs.usable, inputs.frame);
    scale_ = p.scale;
    const Size want{static_cast<int>(settings_.width * scale_),
                    static_cast<int>(settings_.height * scale_)};
    if (want != now) SDL_SetWindowSize(window_, want.width, want.height);
    // A display that tells no usable area leaves the window where SDL centred it.
    if (place && inputs.usable.w > 0) SDL_SetWindowPosition(window_, p.x, p.y);
  }

  void endTick() {
    closeRequested_ = false;  // answered by this tick: a later request is a new one
    leftPressed_ = false;
    keys_.clear();
    padPresses_.clear();
  }

  // After the frame: the shape that the tick or the frame asked for.
  void showCursor() {
    if (wantedShape_ != shownShape_) {
      SDL_Cursor* c = (wantedShape_ == CursorShape::pointer ? hand_ : arrow_).get();
      if (c) SDL_SetCursor(c);
      shownShape_ = wantedShape_;
    }
  }

  // Rasterises and shows what changed since the last frame.
  Status present(DrawList&& frame) {
    std::vector<Box> boxes;
    if (canvas_.width() != frame.width() || canvas_.height() != frame.height()) {
      canvas_.resize(frame.width(), frame.height());
      boxes.push_back(canvas_.bounds());
    } else {
      boxes = changedBoxes(shown_, frame);
    }
    for (const Box& b : boxes)
      rasterise(frame, canvas_, b);
    shown_ = std::move(frame);
    if (showAll_) {
      boxes.assign(1, canvas_.bounds());
      showAll_ = false;
    }
    if (boxes.empty()) return {};

    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return std::unexpected(sdlError("no window surface"));
    // The canvas's bytes are B, G, R, A: read as the window's own 32-bit format where that has
    // the same order, the copy below needs no conversion.
    const Uint32 format = surface->format->format;
    Uint32 canvasFormat = SDL_PIXELFORMAT_BGRA32;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)
      canvasFormat = format;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> source(
        SDL_CreateRGBSurfaceWithFormatFrom(canvas_.pixels(), canvas_.width(), canvas_.height(), 32,
                                           canvas_.width() * 4, canvasFormat));
    if (!source) return std::unexpected(sdlError("no canvas surface"));
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    std::vector<SDL_Rect> rects;
    for (const Box& box : boxes) {
      const Box b = intersect(box, {0, 0, surface->w, surface->h});
      if (b.empty()) continue;
      SDL_Rect from{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
      SDL_Rect to = from;
      if (SDL_BlitSurface(source.get(), &from, surface, &to) != 0) {
        return std::unexpected(sdlError("cannot copy the frame"));
      }
      rects.push_back(from);
    }
    if (!rects.empty() &&
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) {
      return std::unexpected(sdlError("cannot show the frame"));
    }
    return {};
  }

 private:
  SDL_Window* window_;
  const WindowSettings& settings_;
  std::unique_ptr<SDL_Cursor, CursorDeleter> arrow_, hand_;
  double scale_ = 1;
  double pixelsPerUnit_ = 1;  // device pixels per window unit where the system scales
  struct FitInputs {
    double displayScale = 1;
    ScreenRect usable;
    Frame frame;
    friend bool operator==(const FitInputs&, const FitInputs&) = default;
  };
  std::optional<FitInputs> fitted_;  // what the window's size and place were last worked out from
  ScreenRect usable_;                // the display's usable area as last read
  bool usableStale_ = true;          // an event since then may have changed it
  bool closeRequested_ = false;
  bool quitRequested_ = false;
  bool leftPressed_ = false;
  std::vector<KeyPress> keys_;
  Pads pads_;
  std::vector<PadPress> padPresses_;
  std::optional<std::chrono::milliseconds> rest_;
  bool showAll_ = true;
  Point cursor_{INT_MIN / 2, INT_MIN / 2};
  CursorShape wantedShape_ = CursorShape::arrow;
  CursorShape shownShape_ = CursorShape::arrow;
  Canvas canvas_;
  DrawList shown_;
};

}  // namespace

Status runWindow(WindowClient& client, const WindowSettings& settings) {
  prepareWindowSystem();
  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // The window's close is a request the program may answer with a question; SDL would also
  // turn it into the quit event, which only the system's own requests to end should be.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  Video video;
  if (!video.ok()) return std::unexpected(sdlError("cannot start the window system"));
  const std::string driver = SDL_GetCurrentVideoDriver();
  // Without a display SDL falls back to drivers that show nothing; a window nobody can see or
  // close is a failure unless those were asked for by name.
  if ((driver == "offscreen" || driver == "dummy") && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    return fail("window: no display to open the window on");
  }
  // X11 shows changed rectangles of a shared-memory image cheaply; its GPU path would present
  // the whole window for every change.
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(
      settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
      settings.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) return std::unexpected(sdlError("cannot open the window"));
  showIcon(window.get(), settings.icon);
  WindowHost host(window.get(), settings);
  host.beginTick();  // sizes and places the window for its display before it is shown
  SDL_ShowWindow(window.get());

  // Other threads' wake-ups arrive as user events, which end the event wait on every system.
  // Disconnected before the window and SDL go.
  WakeLine::Connection wakeConnection;
  if (settings.wake) {
    wakeConnection = settings.wake->open([] {
      SDL_Event wakeUp{};
      wakeUp.type = SDL_USEREVENT;
      (void)SDL_PushEvent(&wakeUp);
    });
  }

  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds{1}) /
                      std::max(settings.ticksPerSecond, 1);
  auto next = Clock::now();  // the next tick, unless an event brings it forward
  auto lastTick = next;
  bool resting = false;     // the last tick allowed a rest: an event ends it
  bool untilEvent = false;  // a rest without a time limit
  for (;;) {
    SDL_Event e;
    for (auto now = Clock::now(); untilEvent || now < next; now = Clock::now()) {
      const int wait =
          untilEvent
              ? -1
              : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
      if (SDL_WaitEventTimeout(&e, wait) == 0) {
        if (untilEvent) break;  // the wait failed: tick rather than spin
        continue;
      }
      host.handle(e);
      if (resting) {
        // Input answered at once, but never faster than the fixed rate.
        resting = untilEvent = false;
        next = std::max(lastTick + period, Clock::now());
      }
    }
    // The wait has just read the window system's events; take what it queued without asking
    // the window system again.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      host.handle(e);
    }

    lastTick = Clock::now();
    host.beginTick();
    const Size size = client.Layout(host, settings.width, settings.height);
    auto flow = client.Update(host);
    if (!flow) return std::unexpected(flow.error());
    if (*flow == Flow::terminate) return {};
    host.endTick();
    DrawList frame(size.width, size.height);
    client.Draw(host, frame);
    if (auto shown = host.present(std::move(frame)); !shown) return shown;
    host.showCursor();

    if (const auto limit = host.restLimit()) {
      resting = true;
      untilEvent = *limit == restForever;
      if (!untilEvent) next = lastTick + *limit;
    } else {
      resting = untilEvent = false;
      next += period;
      if (Clock::now() - next > maxLateTicks * period) next = Clock::now() + period;
    }
  }
}

}  // namespace recomp::gfx
