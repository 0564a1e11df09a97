// The real installer under a virtual X display of its own: the window opens with the title and
// the icon, at the size the display's scale asks for and within the screen, and a close request
// from the window manager's side ends the program with status 0. Waits are on file descriptors
// with a deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process_posix.h"
#include "support/dialog_stand_ins_posix.h"
#include "support/http_server.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "support/virtual_display_posix.h"
#include "support/zip_builder.h"
#include "ui/palette.h"

// Xlib comes last: its macros (Bool, Status, None) would break names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace recomp::app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto waitLimit = std::chrono::seconds{30};

int msLeft(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

using Child = test::ChildProcess;

using test::VirtualDisplay;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

std::string windowTitle(Display* d, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  std::string title;
  if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &rest, &data) ==
          Success &&
      data) {
    title.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  return title;
}

// A mapped window with this title under `under`: a top-level one, or one that a window manager
// has put into its frame.
std::optional<Window> findWindow(Display* d, const std::string& title, Window under = 0,
                                 int depth = 0) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (XQueryTree(d, under ? under : DefaultRootWindow(d), &root, &parent, &children, &count) == 0)
    return found;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable) continue;
    if (windowTitle(d, children[i]) == title) {
      found = children[i];
    } else if (depth < 3) {
      found = findWindow(d, title, children[i], depth + 1);
    }
  }
  if (children) XFree(children);
  return found;
}

// A property of 32-bit values (numbers, windows), at most `most` of them; empty when it is not
// set.
std::vector<long> cardinals(Display* d, Window w, const char* name, long most = 64) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, most, False, AnyPropertyType, &type,
                         &format, &count, &rest, &data) == Success &&
      data && format == 32) {
    const auto* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

void setCardinals(Display* d, Window w, const char* name, const std::vector<long>& values) {
  XChangeProperty(d, w, XInternAtom(d, name, False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
}

void setResources(Display* d, const std::string& resources) {
  XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
}

// What a window manager sends when the user clicks the close button.
void askToClose(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

class InstallerWindow : public ::testing::Test {
 protected:
  test::TempDir tmp;
  test::DialogStandIns standIns{tmp};  // the desktop's own dialogs would open on the display
  VirtualDisplay display;
  std::string title =
      nlohmann::json::parse(std::ifstream(MANIFEST_FILE))["title"].get<std::string>() +
      " \u2014 recomp installer " + VERSION;

  std::vector<std::string> env() const { return envOn(display); }
  // No session bus: without one named, the window library's bus client forks to start one,
  // and under the address sanitizer that child can hang in malloc before its exec while the
  // build task allocates (seen with -build); a bus that is not there fails at once.
  std::vector<std::string> envOn(const VirtualDisplay& on) const {
    return {"HOME=" + tmp.mkdir("home"),  "XDG_CONFIG_HOME=" + tmp.mkdir("config"),
            "TMPDIR=" + tmp.mkdir("tmp"), "PATH=" + standIns.pathBefore("/usr/bin:/bin"),
            "DISPLAY=" + on.name(),       noSessionBus()};
  }
  std::string noSessionBus() const {
    return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + tmp.path("no-session-bus");
  }

  std::unique_ptr<Display, DisplayCloser> connect() {
    return std::unique_ptr<Display, DisplayCloser>(XOpenDisplay(display.name().c_str()));
  }

  // Waits, on the X connection and the child's pid descriptor, for the window to be mapped
  // with its title.
  std::optional<Window> waitForWindow(Display* d, Child& program, Clock::time_point until) {
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    for (;;) {
      while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        // A new window's title may come after it appears: hear of its property changes too.
        if (e.type == CreateNotify) XSelectInput(d, e.xcreatewindow.window, PropertyChangeMask);
      }
      if (auto w = findWindow(d, title)) return w;
      // The look-ups above may have read events into Xlib's queue: the socket would not show
      // them.
      if (XEventsQueued(d, QueuedAlready) > 0) continue;
      pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {program.pidFd(), POLLIN, 0}};
      if (::poll(fds, 2, msLeft(until)) <= 0 || (fds[1].revents & POLLIN)) return std::nullopt;
    }
  }
};

TEST_F(InstallerWindow, OpensWithItsTitleAtTheDisplaysScaleAndEndsWithStatus0WhenClosed) {
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";
  auto d = connect();
  ASSERT_TRUE(d);
  struct Case {
    const char* resources;  // the desktop's X resources, read when a client connects
    int width, height;
  };
  for (const Case c : {Case{"", 900, 580}, Case{"Xft.dpi:\t144\n", 1350, 870},
                       Case{"Xft.antialias:\t1\nXft.dpi:\t192\n", 1800, 1160}}) {
    SCOPED_TRACE(c.resources);
    setResources(d.get(), c.resources);
    XSync(d.get(), False);

    const auto until = Clock::now() + waitLimit;
    Child program(INSTALLER_EXE, {}, env());
    ASSERT_TRUE(program.started());
    const auto w = waitForWindow(d.get(), program, until);
    ASSERT_TRUE(w) << "no window titled " << title;
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(d.get(), *w, &attrs));
    EXPECT_EQ(attrs.width, c.width);
    EXPECT_EQ(attrs.height, c.height);

    // The installer's icon, as window lists and task bars read it: width, height, then each
    // pixel as 0xAARRGGBB, which is how the canvas packs its pixels too.
    const std::vector<long> icon = cardinals(d.get(), *w, "_NET_WM_ICON", 2 + 256 * 256);
    const auto png = test::readPng(ICON_PNG);
    ASSERT_TRUE(png);
    ASSERT_EQ(icon.size(), 2u + 256 * 256);
    EXPECT_EQ(icon[0], 256);
    EXPECT_EQ(icon[1], 256);
    int differ = 0;
    for (int i = 0; i < 256 * 256; ++i)
      differ += static_cast<std::uint32_t>(icon[2 + i]) != png->pixels()[i];
    EXPECT_EQ(differ, 0);

    askToClose(d.get(), *w);
    EXPECT_EQ(program.waitUntil(until), std::optional<int>{0});
    const std::string log = test::readAll(tmp.path("config/forgeway/launcher.log"));
    EXPECT_NE(log.find(" start "), std::string::npos) << log;
    EXPECT_EQ(log.find(" stopped: "), std::string::npos) << log;
  }
}

// Small screens at a large scale: the window and the frame that a window manager puts around it
// lie inside the screen, and the window is as large as that allows (the screen's whole height or
// width taken, or the display's own scale). Openbox is the window manager (scripts/bootstrap.sh
// installs it); without one there is no frame, and the area the desktop's panels leave free
// (_NET_WORKAREA, set here by the test) is the limit.
TEST_F(InstallerWindow, TheWindowWithItsFrameFitsASmallScreen) {
  struct Case {
    int width, height;  // the screen
    int dpi;
    bool windowManager;
    std::vector<long> workArea;  // set by the test where no window manager is
  };
  const Case cases[] = {{1280, 800, 192, true, {}},
                        {1366, 768, 120, true, {}},
                        {1280, 800, 192, false, {}},
                        {1366, 768, 120, false, {0, 0, 1366, 728}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.dpi) + " dpi" + (c.windowManager ? " with openbox" : ""));
    VirtualDisplay screen(std::to_string(c.width) + "x" + std::to_string(c.height) + "x24");
    ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
    std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(screen.name().c_str()));
    ASSERT_TRUE(d);
    const Window root = DefaultRootWindow(d.get());
    setResources(d.get(), "Xft.dpi:\t" + std::to_string(c.dpi) + "\n");
    if (!c.workArea.empty()) setCardinals(d.get(), root, "_NET_WORKAREA", c.workArea);
    XSelectInput(d.get(), root, PropertyChangeMask | SubstructureNotifyMask);
    XSync(d.get(), False);
    const auto until = Clock::now() + waitLimit;

    std::optional<Child> manager;
    if (c.windowManager) {
      manager.emplace("openbox", std::vector<std::string>{"--sm-disable"}, envOn(screen));
      ASSERT_TRUE(manager->started()) << "openbox is missing (scripts/bootstrap.sh installs it)";
      // It is ready once it names itself and the usable area on the root window.
      while (cardinals(d.get(), root, "_NET_SUPPORTING_WM_CHECK").empty() ||
             cardinals(d.get(), root, "_NET_WORKAREA").empty()) {
        pollfd p{ConnectionNumber(d.get()), POLLIN, 0};
        while (XPending(d.get()) > 0) {
          XEvent e;
          XNextEvent(d.get(), &e);
        }
        ASSERT_EQ(::poll(&p, 1, msLeft(until)), 1) << "openbox did not come up";
      }
    }
    std::vector<long> area = cardinals(d.get(), root, "_NET_WORKAREA");
    if (area.size() < 4) area = {0, 0, c.width, c.height};
    const long areaRight = area[0] + area[2], areaBottom = area[1] + area[3];

    Child program(INSTALLER_EXE, {}, envOn(screen));
    ASSERT_TRUE(program.started());
    const auto w = waitForWindow(d.get(), program, until);
    ASSERT_TRUE(w) << "no window titled " << title;
    XSelectInput(d.get(), *w, StructureNotifyMask | PropertyChangeMask);

    // Framed and placed: the window manager may move and frame the window a few times first.
    std::string last;
    bool fits = false;
    while (!fits) {
      while (XPending(d.get()) > 0) {
        XEvent e;
        XNextEvent(d.get(), &e);
      }
      XWindowAttributes attrs{};
      ASSERT_TRUE(XGetWindowAttributes(d.get(), *w, &attrs));
      int x = 0, y = 0;
      Window child = 0;
      XTranslateCoordinates(d.get(), *w, root, 0, 0, &x, &y, &child);
      std::vector<long> frame = cardinals(d.get(), *w, "_NET_FRAME_EXTENTS");  // l, r, t, b
      const bool framed = frame.size() == 4;
      if (!framed) frame.assign(4, 0);
      const long x0 = x - frame[0], y0 = y - frame[2];
      const long x1 = x + attrs.width + frame[1], y1 = y + attrs.height + frame[3];
      const double scale = c.dpi / 96.0;
      const bool inside = x0 >= area[0] && y0 >= area[1] && x1 <= areaRight && y1 <= areaBottom;
      const bool largest = (attrs.width == static_cast<int>(900 * scale) &&
                            attrs.height == static_cast<int>(580 * scale)) ||
                           x1 - x0 >= area[2] - 2 || y1 - y0 >= area[3] - 2;
      fits = framed == c.windowManager && inside && largest;
      last = "frame " + std::to_string(x0) + "," + std::to_string(y0) + " to " +
             std::to_string(x1) + "," + std::to_string(y1) + ", window " +
             std::to_string(attrs.width) + "x" + std::to_string(attrs.height);
      if (fits || XEventsQueued(d.get(), QueuedAlready) > 0) continue;
      pollfd p{ConnectionNumber(d.get()), POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, msLeft(until)), 1) << "never fitted: " << last;
    }
    askToClose(d.get(), *w);
    EXPECT_EQ(program.waitUntil(until), std::optional<int>{0});
  }
}

TEST_F(InstallerWindow, ATerminationSignalEndsItLikeTheCloseButton) {
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";
  auto d = connect();
  ASSERT_TRUE(d);
  const auto until = Clock::now() + waitLimit;
  Child program(INSTALLER_EXE, {}, env());
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(waitForWindow(d.get(), program, until));
  program.terminate();
  EXPECT_EQ(program.waitUntil(until), std::optional<int>{0});
}

// A build that runs until it is ended, started with the build flag: a close request asks in
// the window first, and only "Stop and close" ends it (the setup's tree with it); a termination
// signal ends it at once.
TEST_F(InstallerWindow, DuringABuildTheCloseAsksFirstAndATerminationSignalDoesNot) {
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";
  auto d = connect();
  ASSERT_TRUE(d);
  const std::string archive =
      test::zipBytes(tmp.path("port.zip"),
                     {{"port-main/setup.sh", "echo ready\nexec sleep 600\n", 0100755}}, COMMIT);
  test::LoopbackServer server;
  server.routes().Get("/owner/port/archive/" COMMIT ".zip",
                      [&archive](const httplib::Request&, httplib::Response& res) {
                        res.set_content(archive, "application/zip");
                      });
  ASSERT_TRUE(server.start(LOOPBACK_PORT)) << "port " << LOOPBACK_PORT << " is taken";
  tmp.write("game/game.exe");
  tmp.write("game/DATA.PAK");
  const std::string root = tmp.mkdir("root");
  tmp.write("config/forgeway/port.json",
            R"({"root": ")" + root + R"(", "game": ")" + tmp.path("game") + R"("})");
  title = "Fixture Port \u2014 recomp installer v0.0.1-test";

  // A point of the question's panel (the middle of the window, logical pixels at scale 1) where
  // the progress screen behind it shows the background.
  const auto questionShown = [&](Window w, bool shown, Clock::time_point until) {
    const Colour want = shown ? ui::panel : ui::bg;
    while (Clock::now() < until) {
      if (XImage* image = XGetImage(d.get(), w, 650, 250, 1, 1, AllPlanes, ZPixmap)) {
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        if (Colour{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                   static_cast<std::uint8_t>(p), 255} == want) {
          return true;
        }
      }
      std::this_thread::yield();
    }
    return false;
  };

  {
    const auto until = Clock::now() + waitLimit;
    Child installer(LOOPBACK_INSTALLER_EXE, {"-build"}, env());
    ASSERT_TRUE(installer.started());
    const Window w = waitForWindow(d.get(), installer, until).value_or(None);
    ASSERT_NE(w, None) << "no window titled " << title;
    ASSERT_TRUE(questionShown(w, false, until));
    askToClose(d.get(), w);
    ASSERT_TRUE(questionShown(w, true, until)) << "no question";
    askToClose(d.get(), w);  // a second request keeps building
    ASSERT_TRUE(questionShown(w, false, until)) << "the question stayed";
    ASSERT_FALSE(installer.waitUntil(Clock::now())) << "the installer ended";
    askToClose(d.get(), w);
    ASSERT_TRUE(questionShown(w, true, until)) << "no question the second time";
    // "Stop and close", the panel's left button.
    Child click("xdotool", {"mousemove", "--window", std::to_string(w), "320", "286", "click", "1"},
                {"PATH=/usr/bin:/bin", "DISPLAY=" + display.name()});
    EXPECT_EQ(click.waitUntil(until), std::optional<int>{0});
    EXPECT_EQ(installer.waitUntil(until), std::optional<int>{0});
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(root + "/logs"))
      log = test::readAll(e.path());
    EXPECT_NE(log.find("ready\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n== exit code -2 after "), std::string::npos) << log;
  }
  {
    const auto until = Clock::now() + waitLimit;
    Child installer(LOOPBACK_INSTALLER_EXE, {"-build"}, env());
    ASSERT_TRUE(installer.started());
    ASSERT_TRUE(waitForWindow(d.get(), installer, until));
    installer.terminate();
    EXPECT_EQ(installer.waitUntil(until), std::optional<int>{0});
  }
}

// A build that ends while another window has the focus: the installer's window asks for
// attention (the urgency hint of its window-manager hints). The setup waits on a pipe until the
// test has moved the focus.
TEST_F(InstallerWindow, ABuildThatEndsWhileAnotherWindowHasTheFocusAsksForAttention) {
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";
  auto d = connect();
  ASSERT_TRUE(d);
  const std::string go = tmp.path("go");
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  const std::string archive =
      test::zipBytes(tmp.path("port.zip"),
                     {{"port-main/setup.sh",
                       "read line < '" + go + "'\nprintf 'exit 0\\n' > play-port.sh\n", 0100755}},
                     COMMIT);
  test::LoopbackServer server;
  server.routes().Get("/owner/port/archive/" COMMIT ".zip",
                      [&archive](const httplib::Request&, httplib::Response& res) {
                        res.set_content(archive, "application/zip");
                      });
  ASSERT_TRUE(server.start(LOOPBACK_PORT)) << "port " << LOOPBACK_PORT << " is taken";
  tmp.write("game/game.exe");
  tmp.write("game/DATA.PAK");
  tmp.write("config/forgeway/port.json",
            R"({"root": ")" + tmp.mkdir("root") + R"(", "game": ")" + tmp.path("game") + R"("})");
  title = "Fixture Port \u2014 recomp installer v0.0.1-test";

  const auto until = Clock::now() + waitLimit;
  Child installer(LOOPBACK_INSTALLER_EXE, {"-build"}, env());
  ASSERT_TRUE(installer.started());
  const Window w = waitForWindow(d.get(), installer, until).value_or(None);
  ASSERT_NE(w, None) << "no window titled " << title;
  const auto urgent = [&] {
    XWMHints* hints = XGetWMHints(d.get(), w);
    const bool set = hints && (hints->flags & XUrgencyHint) != 0;
    if (hints) XFree(hints);
    return set;
  };
  EXPECT_FALSE(urgent());
  // Without a window manager SDL gives its window the focus itself once it is shown: the test
  // takes it away only after that.
  const auto focused = [&] {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d.get(), &focus, &revert);
    return focus;
  };
  while (focused() != w && Clock::now() < until)
    std::this_thread::yield();
  ASSERT_EQ(focused(), w) << "the installer's window never had the focus";

  const Window other =
      XCreateSimpleWindow(d.get(), DefaultRootWindow(d.get()), 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(d.get(), other);
  XSync(d.get(), False);
  XSetInputFocus(d.get(), other, RevertToParent, CurrentTime);
  XSync(d.get(), False);
  std::ofstream(go) << "go\n";  // the setup ends

  bool asked = false;
  while (!(asked = urgent()) && Clock::now() < until) {
    ASSERT_FALSE(installer.waitUntil(Clock::now())) << "the installer ended";
    std::this_thread::yield();
  }
  EXPECT_TRUE(asked) << "no urgency hint";
  installer.terminate();
  EXPECT_EQ(installer.waitUntil(until), std::optional<int>{0});
}

// The fixture port built for real: the installer started with the build flag and a saved game
// folder downloads from a loopback server, runs the setup, and leaves the state file, the
// per-build log and the diagnostic log telling it.
TEST(EndToEndBuild, TheBuildFlagBuildsAtOnceAndTheFilesTellIt) {
  test::TempDir tmp;
  const test::DialogStandIns standIns{tmp};
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";

  const std::string archive = test::zipBytes(
      tmp.path("port.zip"),
      {{"port-main/setup.sh",
        "echo '[1/1] Making the scripts'\nprintf 'exit 0\\n' > play-port.sh\n", 0100755}},
      COMMIT);
  test::LoopbackServer server;
  server.routes().Get("/owner/port/archive/" COMMIT ".zip",
                      [&archive](const httplib::Request&, httplib::Response& res) {
                        res.set_content(archive, "application/zip");
                      });
  ASSERT_TRUE(server.start(LOOPBACK_PORT)) << "port " << LOOPBACK_PORT << " is taken";

  const std::string game = tmp.mkdir("game");
  tmp.write("game/game.exe");
  tmp.write("game/DATA.PAK");
  const std::string root = tmp.mkdir("root");
  const std::string statePath = tmp.path("config/forgeway/port.json");
  tmp.write("config/forgeway/port.json",
            R"({"root": ")" + root + R"(", "game": ")" + game + R"("})");

  Child installer(LOOPBACK_INSTALLER_EXE, {"-build"},
                  {"HOME=" + tmp.mkdir("home"), "XDG_CONFIG_HOME=" + tmp.path("config"),
                   "TMPDIR=" + tmp.mkdir("tmp"), "PATH=" + standIns.pathBefore("/usr/bin:/bin"),
                   "DISPLAY=" + display.name(),
                   "DBUS_SESSION_BUS_ADDRESS=unix:path=" + tmp.path("no-session-bus")});
  ASSERT_TRUE(installer.started());

  // The result reaches the state file once the ready screen is up: wait for that, boundedly.
  const std::string built = std::string{"\"built\": \""} + COMMIT + "\"";
  const auto until = Clock::now() + waitLimit;
  while (test::readAll(statePath).find(built) == std::string::npos && Clock::now() < until) {
    ASSERT_FALSE(installer.waitUntil(Clock::now())) << "the installer ended early";
    std::this_thread::yield();
  }
  installer.terminate();
  EXPECT_EQ(installer.waitUntil(Clock::now() + waitLimit), std::optional<int>{0});

  EXPECT_NE(test::readAll(statePath).find(built), std::string::npos) << test::readAll(statePath);
  std::string logPath;
  for (const auto& e : std::filesystem::directory_iterator(root + "/logs"))
    logPath = e.path();
  const std::string log = test::readAll(logPath);
  EXPECT_TRUE(log.starts_with("recomp installer: owner/port at " + std::string{COMMIT})) << log;
  EXPECT_NE(log.find("[1/1] Making the scripts\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n== exit code 0 after "), std::string::npos) << log;
  const std::string diag = test::readAll(tmp.path("config/forgeway/launcher.log"));
  EXPECT_NE(diag.find("setup exit 0:  (its output: " + logPath + ")\n"), std::string::npos) << diag;
}

// Screenshot mode for real: a release build (which would otherwise ask the code host for a
// newer release) writes the six images and ends by itself, without a single request.
TEST(ScreenshotMode, SixImagesOfTheirScreensAndNoRequest) {
  test::TempDir tmp;
  const test::DialogStandIns standIns{tmp};
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/bootstrap.sh installs it)";
  test::LoopbackServer server;
  std::atomic<int> requests{0};
  server.routes().Get(".*", [&requests](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.status = 404;
  });
  ASSERT_TRUE(server.start(LOOPBACK_PORT)) << "port " << LOOPBACK_PORT << " is taken";
  // The pointer at the display's centre, over the centred window's second Play button: the
  // images show no hover all the same. The connection stays open: the server resets, pointer
  // included, when its last client leaves.
  std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(display.name().c_str()));
  ASSERT_TRUE(d);
  XWarpPointer(d.get(), None, DefaultRootWindow(d.get()), 0, 0, 0, 0, 960, 600);
  XSync(d.get(), False);

  const std::string shots = tmp.path("out/shots");
  Child installer(LOOPBACK_INSTALLER_EXE, {"-shots", shots},
                  {"HOME=" + tmp.mkdir("home"), "XDG_CONFIG_HOME=" + tmp.mkdir("config"),
                   "TMPDIR=" + tmp.mkdir("tmp"), "PATH=" + standIns.pathBefore("/usr/bin:/bin"),
                   "DISPLAY=" + display.name(),
                   "DBUS_SESSION_BUS_ADDRESS=unix:path=" + tmp.path("no-session-bus")});
  ASSERT_TRUE(installer.started());
  EXPECT_EQ(installer.waitUntil(Clock::now() + waitLimit), std::optional<int>{0});

  std::vector<gfx::Canvas> images;
  for (int n = 0; n < 6; ++n) {
    auto image = test::readPng(shots + "/screen-" + std::to_string(n) + ".png");
    ASSERT_TRUE(image) << n;
    ASSERT_EQ(image->width(), 900);
    ASSERT_EQ(image->height(), 580);
    images.push_back(std::move(*image));
  }
  const Colour accent = images[0].at(450, 93);  // the strip under the header
  const Colour console = ui::consoleBack;
  EXPECT_EQ(images[0].at(62, 167), ui::good);   // the game found in the library
  EXPECT_EQ(images[1].at(62, 167), ui::warn);   // no game
  EXPECT_EQ(images[2].at(50, 203), accent);     // the bar
  EXPECT_EQ(images[2].at(600, 300), ui::bg);    // details hidden
  EXPECT_EQ(images[3].at(600, 300), console);   // details shown
  EXPECT_EQ(images[4].at(40, 225), accent);     // the first Play button
  EXPECT_EQ(images[4].at(450, 290), accent);    // the second, under the pointer: not lit
  EXPECT_EQ(images[5].at(600, 300), console);   // the output panel
  EXPECT_EQ(images[5].at(212, 545), ui::edge);  // the log button, enabled
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(std::filesystem::exists(tmp.path("tmp/SteamLibrary/steamapps/common")));
}

}  // namespace
}  // namespace recomp::app
