// One build: from the button to the result screen. `build` and `cancel` run on the UI thread;
// the build task runs `runBuild` and `finish`.
#include <fmt/format.h>

#include <array>

#include "app/app.h"
#include "app/build_long_paths.h"
#include "core/paths.h"
#include "port/build_info.h"
#include "port/build_log_name.h"
#include "port/build_reason.h"
#include "port/diag_log.h"
#include "port/launch_scripts.h"
#include "port/log_text.h"
#include "port/progress.h"
#include "port/setup_command.h"
#include "sys/clock.h"
#include "sys/crash_stack.h"
#include "sys/fs.h"
#include "sys/tree_writer.h"
#include "term/clean_stream.h"
#include "term/kill.h"
#include "term/runner.h"

namespace recomp::app {
namespace {

#if defined(__aarch64__)
constexpr std::string_view archName = "arm64";
#else
constexpr std::string_view archName = "amd64";
#endif

}  // namespace

void App::build() {
  applyHeldChoices();  // a folder chosen during the last build is this build's
  if (!m.isGame(st.Game)) return;
  if (const auto over = overGame()) {
    refuseBuild(port::overGameSentence(*over, st.Game));
    return;
  }
  auto rootHeld = holdBuildRoot();
  if (!rootHeld) {
    refuseBuild(std::string{port::buildRunningElsewhere});
    return;
  }
  save();

  auto job = std::make_shared<BuildJob>();
  job->root = st.Root;
  job->game = st.Game;
  job->buildDir = repoDir();
  const auto now = std::chrono::system_clock::now();
  auto lastTimes = loadStepTimes();
  {
    std::lock_guard lock{mu};
    job->generation = ++generation;
    scr = screenWork;
    msg.clear();
    details = false;
    transcript.reset("Getting the recomp's source");
    sourceCount = 1 + m.Sources.size();
    sourceNumber = 0;
    fetchShare = 0;
    setupStarted = false;
    barShown = 0;
    lastStepTimes = std::move(lastTimes);
    stepClock = {};
    reason.clear();
    start = now;
    pid = 0;  // an earlier build's setup, if any, was ended by its cancel
  }
  job->start = now;
  currentJob = job;

  const std::string logs = joinPath({st.Root, "logs"});
  (void)sys::makeDirs(logs, 0755);
  // The earlier build of the same second may still be writing to its log.
  const auto taken = [&](const std::string& name) {
    return sys::fileExists(joinPath({logs, name}));
  };
  const sys::LocalTime started = sys::localTime(std::chrono::system_clock::to_time_t(now));
  logPath = joinPath({logs, port::buildLogName(m.Repo, started, taken)});
  if (auto f = sys::File::createNew(logPath, 0666)) {
    job->log = std::move(*f);
    (void)job->log.write(
        fmt::format("recomp installer: {} at {}, {}/{}\ngame: {}\nbuilding in: {}\n",
                    port::logText(m.Repo), port::commit, port::osName(), archName,
                    port::logText(job->game), port::logText(job->buildDir)));
  }

  // A new build waits for the task of an earlier one (which was cancelled or has ended)
  // before it touches the same folders; the wait is on the new task, not the UI thread.
  std::thread earlier = std::move(buildTask);
  // The screenshots' scenes never build; the hold is the task's, whose thread lives as long.
  auto stayAwake = shots.empty() ? holdAwake : nullptr;
  buildTask = std::thread([this, job, earlier = std::move(earlier), held = std::move(*rootHeld),
                           stayAwake = std::move(stayAwake)]() mutable {
    const sys::CrashStack crashStack;
    if (earlier.joinable()) earlier.join();
    sys::AwakeHold awake;
    if (stayAwake) {
      if (auto hold = stayAwake()) {
        awake = std::move(*hold);
      } else {
        port::note(
            fmt::format("the computer may sleep during the build: {}", hold.error().message()));
      }
    }
    const std::int64_t code = runBuild(*job);
    finish(code, *job);
    awake.reset();
    held.reset();  // before the build counts as ended: another window may build at once
    std::lock_guard lock{mu};
    job->ended = true;
    buildChanged.notify_all();
  });
}

void App::say(BuildJob& job, std::string_view s) {
  sys::File* logf = job.log.isOpen() ? &job.log : nullptr;
  if (auto logged = out(s, logf, job.generation); !logged && !job.logError) {
    job.logError = logged.error();
  }
}

std::int64_t App::runBuild(BuildJob& job) {
  const auto say = [&](std::string_view s) { this->say(job, s); };
  // The task keeps its own copy of the reason for when a newer build has taken the fields.
  const auto giveReason = [&](std::string s) {
    job.reason = s;
    setReason(std::move(s), job.generation);
  };

  struct SourceItem {
    std::string repo, ref, dir;
    std::uint64_t room = 0;  // what the setup needs beside the source's own files
  };
  std::vector<SourceItem> sources{{m.Repo, std::string{port::commit}, job.buildDir, m.SetupSpace}};
  const std::string below = cleanPath(job.root) + pathSeparator();
  for (const auto& s : m.Sources) {
    const std::string dir = joinPath({job.root, s.Dir});
    // The folders between the root and a source's own are made as unpacking makes its own:
    // a link that an earlier setup left there is replaced, not followed out of the root.
    const auto cut = dir.find_last_of(pathSeparator());
    if (dir.starts_with(below) && cut > below.size()) {
      (void)sys::TreeWriter::makeBelow(
          job.root, std::string_view{dir}.substr(below.size(), cut - below.size()));
    }
    sources.push_back({s.Repo, s.Ref, dir});
  }

  for (const auto& source : sources) {
    if (job.cancelled) return -1;
    if (auto fetched = fetchSource(job, source.repo, source.ref, source.dir, source.room);
        !fetched) {
      if (!job.cancelled && fetched.error().fault() != Fault::cancelled) {
        giveReason(fetched.error().message());
      }
      return -1;
    }
  }
  std::vector<std::string> sourceDirs;
  sourceDirs.reserve(sources.size());
  for (const auto& source : sources)
    sourceDirs.push_back(source.dir);
  if (auto note = longPathNotice(sourceDirs)) say(*note);

  const std::vector<std::string> command = port::setupCommand(m, job.game);
  if (command.empty()) {
    giveReason(port::noSetupReason(port::osName()));
    return -1;
  }

  std::string echo = ">";
  for (const auto& element : command)
    echo += " " + element;
  say("\n" + port::logLine(echo));
  setupStarting(job.generation);

  if (job.cancelled) return -1;
  auto proc =
      term::Start(job.buildDir, command.front(), std::span<const std::string>{command}.subspan(1));
  if (!proc) {
    say(port::logLine(proc.error().message()));
    giveReason(port::setupStartReason(proc.error().message()));
    return -1;
  }
  bool cancelledMeanwhile = false;
  {
    std::lock_guard lock{mu};
    // cancel sets the flag under this lock: either it sees the pid, or the task sees the flag.
    cancelledMeanwhile = job.cancelled;
    if (!cancelledMeanwhile && job.generation == generation) {
      pid = proc->Pid;
      setupStart = clock();
    }
  }
  if (cancelledMeanwhile) term::Kill(proc->Pid);

  std::array<char, 4096> buffer{};
  term::CleanStream cleaner;
  for (;;) {
    const auto n = proc->Read(buffer);
    if (n && *n > 0) say(cleaner.feed({buffer.data(), *n}));
    if (!n || *n == 0) break;
  }
  if (std::string rest = cleaner.finish(); !rest.empty()) say(rest);
  {
    // From here no kill can pick up this id, and the process is let go only after every kill
    // that did has returned: the system cannot have given the id to another process yet.
    std::unique_lock lock{mu};
    if (pid == proc->Pid) pid = 0;
    buildChanged.wait(lock, [this] { return killsInFlight == 0; });
  }
  return proc->Wait();
}

void App::finish(std::int64_t code, BuildJob& job) {
  // The outcome is this build's own: its folder's launch scripts, whatever root the user has
  // chosen since.
  std::vector<std::string> scripts = port::launchScripts(job.buildDir, m.Play);
  std::lock_guard lock{mu};
  const bool current = job.generation == generation;
  // Cancelled, or left for another screen, or the window is closing.
  if (!current || scr != screenWork || job.cancelled) code = codeCancelled;
  std::vector<std::chrono::milliseconds> stepTimes;
  if (current) stepTimes = stepClock.durations(clock());

  later.emplace_back([this, code, scripts, stepTimes = std::move(stepTimes)] {
    if (code == codeCancelled) {
      findLaunchers();  // the screen stays as the user left it, with the root chosen there
      return;
    }
    // Folders chosen meanwhile are held until the start screen shows, so st is still the
    // state this build was started with.
    launchers = scripts;
    if (code == 0 && !launchers.empty()) {
      st.Built = std::string{port::commit};
      save();
      keepStepTimes(stepTimes);
      scr = screenDone;
    } else {
      scr = screenFail;
    }
  });
  wakeLine.wake();

  // A task whose build was replaced by a newer one keeps to its own reason.
  std::string& why = current ? reason : job.reason;
  why = port::buildReason({.code = code,
                           .given = why,
                           .output = current ? &transcript : nullptr,
                           .launchScriptFound = !scripts.empty(),
                           .play = m.Play,
                           .buildDir = job.buildDir});

  if (job.log.isOpen()) {
    const auto keepFirst = [&](const Status& s) {
      if (!s && !job.logError) job.logError = s.error();
    };
    keepFirst(job.log.write(
        fmt::format("\n== exit code {} after {}\n", code,
                    port::formatDuration(std::chrono::system_clock::now() - job.start))));
    keepFirst(job.log.close());
    port::note(fmt::format("setup exit {}: {} (its output: {})", code, why, job.log.path()));
  } else {
    port::note(fmt::format("setup exit {}: {}", code, why));
  }
  // A log that stops short is said beside the outcome, which stays the setup's.
  std::string trouble;
  if (job.logError) {
    trouble =
        fmt::format("The build's log could not be written to its end: {}", job.logError->message());
    port::note(
        fmt::format("per-build log {} stops short: {}", job.log.path(), job.logError->message()));
  }
  if (current) logTrouble = std::move(trouble);
}

void App::cancel() {
  {
    std::lock_guard lock{mu};
    scr = screenStart;
    msg = "Stopped. Build again to carry on: finished steps are kept.";
    if (currentJob) currentJob->cancelled = true;
  }
  killSetup();
}

void App::killSetup() {
  std::int64_t running = 0;
  {
    std::lock_guard lock{mu};
    running = pid;
    if (running == 0) return;
    ++killsInFlight;
  }
  kill(running);  // never under the lock: it waits for the tree to end
  std::lock_guard lock{mu};
  --killsInFlight;
  buildChanged.notify_all();
}

void App::stopBuildForExit() {
  // Long enough for a download to notice the cancel and remove its archive, short enough that
  // a task stuck elsewhere cannot keep the window from closing.
  constexpr auto grace = std::chrono::seconds(5);
  const std::shared_ptr<BuildJob> job = currentJob;
  {
    std::lock_guard lock{mu};
    // A task between starting the setup and storing its id sees this and ends it itself. A
    // download is kept for the next build, unlike after a Cancel.
    if (job) {
      job->closing = true;
      job->cancelled = true;
    }
  }
  killSetup();
  if (!job) return;
  std::unique_lock lock{mu};
  buildChanged.wait_for(lock, grace, [&] { return job->ended; });
}

}  // namespace recomp::app
