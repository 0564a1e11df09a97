// The one application record, shared by the UI thread and the background tasks. Its members
// are defined in the files that the sections below name.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/game_folder_watch.h"
#include "app/tasks.h"
#include "gfx/clipboard.h"
#include "gfx/draw_list.h"
#include "gfx/face_source.h"
#include "gfx/wake_line.h"
#include "gfx/window.h"
#include "net/archive.h"
#include "port/build_place.h"
#include "port/manifest.h"
#include "port/release.h"
#include "port/state.h"
#include "port/step_clock.h"
#include "port/transcript.h"
#include "sys/awake_hold.h"
#include "sys/disk_space.h"
#include "sys/file.h"
#include "sys/file_lock.h"
#include "sys/outside_bar.h"
#include "term/kill.h"
#include "term/runner.h"
#include "ui/kit.h"

namespace recomp::app {

enum screen : int { screenStart = 0, screenWork = 1, screenDone = 2, screenFail = 3 };

// The exit code of a build whose progress screen was left before it ended.
inline constexpr std::int64_t codeCancelled = -2;

// A question asked over the progress screen before its build is thrown away: the window's close
// request, or Cancel once the setup has run a while.
enum class Question { close, cancel };
// The question's buttons belong to a scope of their own beside the screens' (ui::Kit::scope).
inline constexpr int questionScope = 4;

// Made once by start-up and kept until the program ends; the window's loop drives it through
// the frame operations Layout, Update and Draw. Its fields are grouped by who may touch them:
// set at start-up and then only read; the UI thread's own; the build's, guarded by `mu`; the
// screenshot mode's. Background tasks hand UI changes over through `later`.
struct App final : gfx::WindowClient {
  // ---- Set by start-up, read-only after ----------------------------------------------------
  port::manifest m;    // the embedded manifest
  std::string stPath;  // where `st` is saved
  Colour accent = port::defaultAccent;
  std::vector<gfx::FaceSource> srcs;  // regular, bold, monospaced
  // The release name and the code host's addresses, set by main from the executable's build
  // settings. A name that does not begin with "v" is a development build.
  std::string version;
  std::string archiveBase;
  std::string apiBase;
  // Where the archives of commits are kept for the next build (the user's cache folder); ""
  // keeps none.
  std::string keepDir;
  std::string shots;  // the screenshot folder; "" outside screenshot mode
  // The installer's own icon as the executable carries it (src/app/icon): PNG files 48 and 256
  // pixels square and the drawing they are made from. Empty where none is carried (tests).
  struct IconFiles {
    std::string_view png48{}, png256{}, svg{};
  } icon;

  // ---- UI thread only ----------------------------------------------------------------------
  port::state st;
  screen scr = screenStart;  // also written by build and cancel, holding mu
  std::string found;         // how the game folder was found
  std::string msg;           // the notice line under the screen
  bool details = false;      // the progress screen shows the last lines
  // The drawing kit with the UI thread's frame state: k, faces, hits, nextHits, hover.
  ui::Kit kit{srcs, accent};
  std::int64_t frame = 0;  // Update calls so far
  std::vector<std::string> launchers;
  // Folders chosen in a dialog while another screen than the start screen showed: they apply
  // when it shows again or a build starts, so a running build's result stays its own.
  std::vector<std::function<void()>> heldChoices;
  bool quitting = false;
  std::optional<Question> question;  // asked over the screen; only its buttons answer
  // Keys that came after a key or click that ran an action in the same tick: they are
  // answered on the next tick, against the frame that the action brought.
  std::vector<gfx::KeyPress> keysWaiting;
  // Where among the last frame's regions the focused button was when a key pressed it: a
  // button that the press relabels ("Show details") keeps the focus by its place.
  std::optional<std::size_t> pressedFocusAt;

  // ---- Shared with the background tasks: touched only while holding mu ---------------------
  std::mutex mu;
  port::Transcript transcript;  // lines, step, steps, stepText
  // Where the build stands before the setup's first step line, for the one bar over the whole
  // build (port/progress.h): how many sources, which one is being put in place, whether the
  // setup has started; and how much of that source is done (its download the first half, its
  // unpacking the second; 0 while unknown).
  std::size_t sourceCount = 1;
  std::size_t sourceNumber = 0;
  double fetchShare = 0;
  bool setupStarted = false;
  // The furthest the bar has been drawn in this build: it never runs backwards (a download
  // started again, a setup whose step count changes).
  double barShown = 0;
  std::chrono::system_clock::time_point start{};
  std::int64_t pid = 0;                                // running setup command; 0 when none
  std::chrono::steady_clock::time_point setupStart{};  // when that command started
  // For the estimate of the time left: the last successful build's time per step, read when a
  // build starts (build_step_times.cpp), and the times of this build's steps so far.
  std::vector<std::chrono::milliseconds> lastStepTimes;
  port::StepClock stepClock;
  std::string reason;
  std::string logPath;  // the current build's log; written on the UI thread, read by Draw
  // Why the current build's log stops short (it could not be written to its end); "" when it
  // is whole or there is none. Set by the build task's finish, shown by the result screens.
  std::string logTrouble;
  std::string newTag;
  std::string newURL;
  std::vector<std::function<void()>> later;
  // The build that the fields above belong to; each build gets the next number, so a task of
  // an earlier build can tell that it must no longer touch them.
  std::uint64_t generation = 0;
  // Kills that have read `pid` and not yet returned. A build task lets go of its process (so
  // that the system may give its id to another one) only once none is left.
  int killsInFlight = 0;
  std::condition_variable buildChanged;  // a kill returned, a build task ended
  // Woken (any thread, with or without `mu`) after every change that background tasks make to
  // what is drawn: the window's loop may be resting until an event.
  gfx::WakeLine wakeLine;

  // ---- Screenshot mode (UI thread) ---------------------------------------------------------
  std::int64_t shotN = 0;
  std::int64_t shotSaved = 0;  // the frame count whose drawing screenshot mode saved last

  // ---- app.cpp -----------------------------------------------------------------------------
  // The build folder: st.Root joined with the last element of the manifest's repository,
  // computed afresh so a new build root takes effect at once.
  std::string repoDir() const;
  // Writes st to stPath atomically; failures are silent and leave the old file.
  void save() const;
  // Runs the closures that background tasks queued, in order, without holding `mu`.
  void runLater();

  // ---- build_run.cpp -----------------------------------------------------------------------
  // Starts a build when st.Game holds the game: saves the state, resets the transcript, shows
  // the progress screen, opens the per-build log and starts the build task.
  void build();
  // Back to the start screen at once; a running setup's process tree is ended.
  void cancel();
  // The window is closing: the build is cancelled, its setup's tree ended, and its task given
  // a moment to end (so no temporary archive is left behind).
  void stopBuildForExit();

  // ---- build_guard.cpp: what may keep a build from starting, on the UI thread --------------
  // The first folder the build would write into (the build folder, a further source's, the
  // logs') that is the game folder or lies inside it, as the file system sees them.
  std::optional<port::OverGame> overGame() const;

  // ---- build_progress.cpp -------------------------------------------------------------------
  // The setup of the build `gen` is about to start: the label says so until its first step
  // line, and the bar stands at the end of the sources' share.
  void setupStarting(std::uint64_t gen);

  // ---- build_step_times.cpp: the step times kept for the next build's estimate -----------
  // The last successful build's time per step; empty when there is none worth using.
  std::vector<std::chrono::milliseconds> loadStepTimes() const;
  // Keeps `times` as the last successful build's, atomically; failures are silent.
  void keepStepTimes(std::span<const std::chrono::milliseconds> times) const;

  // ---- build_transcript.cpp ----------------------------------------------------------------
  // Copies `s` to the per-build log (CR written as LF) and adds it to the transcript under
  // `mu` (port::Transcript::add). With a build's generation, nothing happens once a newer
  // build has started.
  // The log's write failure, if any, is returned; the transcript is written all the same.
  static constexpr std::uint64_t anyBuild = 0;
  Status out(std::string_view s, sys::File* logf, std::uint64_t gen = anyBuild);
  // Sets `reason` under `mu` (with a generation: only while that build is the current one).
  void setReason(std::string s, std::uint64_t gen = anyBuild);

  // ---- The system's services that the build calls, replaced by tests --------------------
  // Ends a process tree; Cancel and the window's close use it for a running setup
  // (build_run.cpp).
  std::function<void(std::int64_t)> kill = term::Kill;
  // The free space of a folder's drive, asked before a source is downloaded and unpacked
  // (build_fetch.cpp).
  std::function<Result<sys::DiskSpace>(std::string_view)> diskSpace = sys::diskSpace;
  // How downloads meet a bad connection (build_fetch.cpp; tests make the waits short).
  net::RetryPlan fetchRetry;
  // The clock that measures how long the setup has run (build_run.cpp, screen_question.cpp).
  std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;

  // ---- screen_frame.cpp: the frame operations ----------------------------------------------
  // k from the display; one tick (close, queued work, clicks, cursor shape); one frame
  // (chrome, release button and screen under `mu`, message).
  gfx::Size Layout(gfx::Host& host, int outsideWidth, int outsideHeight) override;
  Result<gfx::Flow> Update(gfx::Host& host) override;
  void Draw(gfx::Host& host, gfx::DrawList& target) override;
  // The end of a tick: lets the loop rest when nothing on screen changes by itself; on the
  // start screen the game folder is looked at once a second meanwhile, and a change wakes it.
  void pace(gfx::Host& host);
  // ---- build_signals.cpp: the build seen from outside the window, on the UI thread --------
  // After a tick's queued work (`shown`: the screen before it): a build that ended, ready or
  // stopped but not cancelled, asks for attention and, while the window has no focus, shows a
  // notice; the bar outside the window follows the progress screen's bar, with the error state
  // while a failure shows. Nothing of it in screenshot mode.
  void signalBuild(gfx::Host& host, screen shown);
  // The bar outside the window (sys/outside_bar.h) and the desktop's notice with its summary
  // (sys/desktop_notice.h); start-up sets them, tests replace them, and without them nothing
  // shows outside the window.
  std::function<void(std::uintptr_t window, const sys::BarShown&)> showOutsideBar;
  std::function<void(std::string_view summary)> notify;
  sys::BarShown outsideBar;  // what the bar outside shows
  // Keeps the computer from its idle sleep during a build (sys/awake_hold.h): the build task
  // holds it from its start to its end. Set by start-up; none without.
  std::function<Result<sys::AwakeHold>()> holdAwake;
  // ---- screen_keys.cpp: the keyboard and the game controllers, on the UI thread ---------
  // Answers `keys`, then `pad`, in order against the regions of the last frame: Tab and the
  // arrows (down and right forwards) move the focus, Enter and Space press the focused button,
  // Enter with no focus the screen's primary button, Escape the screen's way back; a
  // controller's d-pad is the arrows, A Enter and B Escape. Once an action has run (`acted`: a
  // click ran one this tick), the keys after it wait in keysWaiting for the next tick.
  void answerKeys(std::span<const gfx::KeyPress> keys, std::span<const gfx::PadPress> pad,
                  bool acted);
  // ---- screen_question.cpp: asking before a running build is thrown away -----------------
  // Answers the window's close request: false when the window may close now (no build runs);
  // otherwise the question is asked, or, when it is already up, a second request keeps
  // building.
  bool holdClose();
  // Cancel on the progress screen: asks first once the setup has run longer than a minute.
  void askToCancel();
  // The question with its buttons over the frame drawn so far, whose regions it replaces;
  // `cursor` lights its buttons.
  void drawQuestion(gfx::DrawList& target, gfx::Point cursor);
  // The scope that keys answer in: the question's while it is up, else the screen's.
  int shownScope() const { return question ? questionScope : scr; }
  // ---- screen_start.cpp, screen_progress.cpp, screen_result.cpp: drawn with `mu` held ------
  void drawStart(gfx::DrawList& target);
  void drawWork(gfx::DrawList& target);
  void drawDone(gfx::DrawList& target);
  void drawFail(gfx::DrawList& target);
  void drawLogTrouble(gfx::DrawList& target);  // screen_result.cpp: under both result screens
  // ---- screen_shots.cpp: the scene step of a tick and the save step of a finished frame -----
  void shotScene();
  void saveShot(const gfx::DrawList& target);

  // ---- desktop_*.cpp: desktop integration, on the UI thread ---------------------------------
  // desktop_choices.cpp: the folder choices of the start screen, each through pickFolder, and
  // the choices held while another screen showed (Update runs them when the start screen
  // shows, `build` before it starts).
  void chooseGame();
  void chooseRoot();
  void applyHeldChoices();
  // desktop_picker.cpp: shows the system's folder dialog on a task of its own, open at `start`
  // when that is a folder, else at the home folder, and returns at once; `then` runs later on
  // the UI thread, once, and only when a folder was chosen.
  void pickFolder(std::string title, std::function<void(std::string)> then, std::string start = {});
  // desktop_open.cpp: hands a folder, file or web address to the system's handler.
  void open(const std::string& target);
  // desktop_play.cpp: replaces `launchers` with the build folder's launch scripts, sorted by
  // bytes; starts the launch script `p` in its folder without waiting (sets msg only on
  // failure).
  void findLaunchers();
  void play(const std::string& p);
  // desktop_shortcuts.cpp: a shortcut for every launch script (sys::makeShortcuts); always
  // sets msg. They show the port's own icon when the manifest names one that the build
  // has (portIcon: its full path), else the installer's.
  void desktop();
  std::optional<std::string> portIcon() const;
  // desktop_clipboard.cpp: the end of the build log `path` on the clipboard, without the
  // user's home folder and name (port/shared_log.h); always sets msg.
  void copyLog(const std::string& path);
  // Puts text on the clipboard (tests replace it).
  std::function<Status(const std::string&)> copyText = gfx::setClipboardText;

  // ---- release_check.cpp -------------------------------------------------------------------
  // startReleaseCheck runs checkRelease on a task of its own, which stores newTag and newURL
  // under `mu` once (both empty when there is nothing to offer).
  void startReleaseCheck();
  void checkRelease(std::chrono::milliseconds limit = port::releaseLimit);
  // Waits for the picker and release tasks (tests only).
  void waitForTasks() { tasks.wait(); }

  App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Only tests end an App (app.cpp): a running build is cancelled and its task waited for.
  ~App() override;

  // What one build task works on, fixed when the build starts.
  struct BuildJob {
    std::uint64_t generation = 0;
    std::string root, game, buildDir;
    std::chrono::system_clock::time_point start;
    sys::File log;  // the per-build log, when it could be opened
    std::atomic<bool> cancelled{false};
    std::atomic<bool> closing{false};  // set before `cancelled` when the window closes
    std::string reason;                // the task's own copy of the reasons it gave
    std::optional<Error> logError;     // the first write to `log` that failed
    bool ended = false;                // guarded by mu; set when the task is done
  };
  // Waits for the current build task to end (app.cpp; tests and shutdown paths only).
  void waitForBuild();

 private:
  // build_run.cpp: kills the running setup's tree, if any, without holding `mu` while it
  // waits; the build task's run and end.
  void killSetup();
  std::int64_t runBuild(BuildJob& job);
  // build_fetch.cpp: puts one source in place, telling the screen and the log how it goes;
  // after a failure, which it reports in the transcript, the error is the build's reason
  // (empty for a cancel) with the failure's fault. `room` is what the setup needs in `dir`.
  Status fetchSource(BuildJob& job, const std::string& repo, const std::string& ref,
                     const std::string& dir, std::uint64_t room);
  // build_run.cpp: a line of the build's own for the transcript and its log, whose first
  // failure to be written is kept in the job; and the build task's end with the setup's exit
  // code (or -1): the reason, both logs' last lines, and the result closure queued in `later`.
  void say(BuildJob& job, std::string_view s);
  void finish(std::int64_t code, BuildJob& job);

  // build_guard.cpp: the lock on the build root that a build holds for its whole life,
  // shared with an earlier build of this window that still runs there. Nothing when another
  // installer's build holds it; a null lock when none could be made (the build goes on
  // without, and fails at its first write). And a refusal: the start screen with the reason in
  // `msg`, and the diagnostic log.
  std::optional<std::shared_ptr<sys::FileLock>> holdBuildRoot();
  void refuseBuild(std::string sentence);

  std::shared_ptr<BuildJob> currentJob;  // UI thread; its `cancelled` is set under `mu`
  // The lock that the build tasks of this window hold, while one holds it (UI thread).
  std::weak_ptr<sys::FileLock> rootLock;
  std::thread buildTask;  // UI thread
  // Watches the game folder while the window rests on the start screen (UI thread).
  GameFolderWatch folderWatch;
  // The picker and release tasks; last, so that they end before the fields they use go.
  Tasks tasks;
};

}  // namespace recomp::app
