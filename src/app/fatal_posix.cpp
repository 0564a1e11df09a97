// The fatal-signal guard. A crash can come from anywhere, also from inside the allocator with
// its lock held (heap corruption), so the handler makes no call that could allocate or wait for
// a lock: what it needs is made when the guard is installed, and it reports through direct
// system calls into memory of its own. The message box is a separate program, started with a
// raw fork, so that nothing of this process's state can keep it from showing.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/fatal.h"
#include "app/fatal_report.h"
#include "gfx/display_named.h"
#include "port/diag_log.h"
#include "sys/clock.h"
#include "sys/crash_stack.h"
#include "sys/os/direct_call_posix.h"
#include "sys/search_path.h"
#include "sys/stack_trace.h"

extern char** environ;

namespace recomp::app {
namespace {

constexpr std::array guardedSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A program that can show the error box, with its arguments; the box's text goes into the
// argument slot `textArgument` at the time of the crash.
struct Dialog {
  std::array<char, 4096> path{};
  std::array<const char*, 12> argv{};
  bool present = false;
};

// Everything the handler uses. It is the process's one crash report, reached from a signal
// handler, which is why it is not an object someone owns.
struct Prepared {
  std::array<char, 4096> logPath{};  // NUL-terminated; empty when it did not fit
  std::size_t logPathLength = 0;
  ZoneOffsets zone;
  sys::CrashTrace trace;
  Dialog dialog;
  std::array<sys::CrashFrame, 64> frames{};
  std::array<char, std::size_t{32} * 1024> entry{};
  std::array<char, std::size_t{8} * 1024> box{};
  std::array<char, 32> signalName{};
};
constinit Prepared prepared;
// The thread that reports (its kernel thread id), or 0.
constinit std::atomic<long> reporter{0};

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long n = sys::directCall(SYS_write, fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Like the diagnostic log's own writer: the folders made, the file opened for appending, the
// entry in one write, the file closed.
void appendToLog(std::string_view entry) {
  char* path = prepared.logPath.data();
  if (prepared.logPathLength == 0) return;
  for (std::size_t i = 1; i < prepared.logPathLength; ++i) {
    if (path[i] != '/') continue;
    path[i] = '\0';
    sys::directCall(SYS_mkdirat, AT_FDCWD, path, 0755);
    path[i] = '/';
  }
  const long fd =
      sys::directCall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  sys::directCall(SYS_write, fd, entry.data(), entry.size());
  sys::directCall(SYS_close, fd);
}

// Shows `text` with the dialog program and waits until the user has dismissed it.
void showBox(const char* text) {
  Dialog& d = prepared.dialog;
  if (!d.present) return;
  for (const char*& a : d.argv)
    if (a == nullptr) {
      a = text;
      break;
    }
  const pid_t child = sys::forkRaw();
  if (child < 0) return;
  if (child == 0) {
    const std::uint64_t none = 0;
    sys::directCall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
    sys::directCall(SYS_close_range, 3U, ~0U, 0U);
    sys::directCall(SYS_execve, d.path.data(), d.argv.data(), environ);
    sys::exitNow(127);
  }
  int status = 0;
  while (sys::directCall(SYS_wait4, child, &status, 0, nullptr) < 0 && errno == EINTR) {
  }
}

std::string_view signalText(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "signal SIGSEGV: segmentation violation";
    case SIGBUS:
      return "signal SIGBUS: bus error";
    case SIGFPE:
      return "signal SIGFPE: floating-point exception";
    case SIGILL:
      return "signal SIGILL: illegal instruction";
    case SIGABRT:
      return "signal SIGABRT: aborted";
    default:
      break;
  }
  FixedText text{prepared.signalName};
  text << "signal ";
  text.decimal(sig);
  return text.view();
}

// Where the interrupted thread was: the walk starts there, leaving out the handler's frames.
const void* failedInstruction(const void* context) {
  [[maybe_unused]] const auto* state = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr): a saved register
      state->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(state->uc_mcontext.pc);  // NOLINT(performance-no-int-to-ptr)
#else
  return nullptr;
#endif
}

// The panic's two log entries, the message on standard error, the box, and the end with status
// 1: what `panic` does, without the heap.
[[noreturn]] void report(std::string_view value, const void* from) {
  Prepared& p = prepared;
  const std::size_t frameCount = p.trace.capture(p.frames, from);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);

  FixedText entry{p.entry};
  appendPanicEntry(entry, now.tv_sec, p.zone, value, std::span{p.frames}.first(frameCount));
  appendToLog(entry.view());
  entry.clear();
  appendStopEntry(entry, now.tv_sec, p.zone, value);
  appendToLog(entry.view());

  entry.clear();
  entry << value;
  writeAll(STDERR_FILENO, entry.endLine().view());

  FixedText box{p.box};
  appendBoxText(box, value, std::string_view{p.logPath.data(), p.logPathLength});
  showBox(box.terminated());
  sys::exitNow(1);
}

void onFatalSignal(int sig, siginfo_t*, void* context) {
  const long self = sys::directCall(SYS_gettid);
  long nobody = 0;
  if (!reporter.compare_exchange_strong(nobody, self)) {
    // A failure inside the report itself ends the process at once; another thread's crash
    // waits for the report under way, which ends the process.
    if (nobody == self) sys::exitNow(1);
    for (;;)
      ::pause();
  }
  report(signalText(sig), failedInstruction(context));
}

void prepareDialog(Dialog& d) {
  if (!gfx::displayNamed()) return;
  // The last null argument of each is where the text goes.
  struct Candidate {
    const char* name;
    std::array<const char*, 11> args;
  };
  static constexpr std::array candidates{
      Candidate{"zenity", {"--error", "--no-markup", "--title=recomp installer", "--text"}},
      Candidate{"kdialog", {"--title", "recomp installer", "--error"}},
      Candidate{"xmessage", {"-title", "recomp installer", "-buttons", "OK:0", "-center"}},
  };
  for (const Candidate& c : candidates) {
    const auto found = sys::findExecutable(c.name);
    if (!found || found->size() >= d.path.size()) continue;
    found->copy(d.path.data(), found->size());
    d.argv = {c.name};
    std::ranges::copy(c.args, d.argv.begin() + 1);
    d.present = true;
    return;
  }
}

void prepare(Prepared& p) {
  const std::string path = port::logPath();
  if (path.size() < p.logPath.size()) {
    path.copy(p.logPath.data(), path.size());
    p.logPathLength = path.size();
  }
  p.zone = ZoneOffsets::around(std::time(nullptr),
                               [](long long t) { return sys::localTime(t).offsetSeconds; });
  p.trace.prepare();
  prepareDialog(p.dialog);
}

}  // namespace

void installPlatformGuard() {
  // The installing thread's crash stack; the threads the program starts make their own.
  thread_local const sys::CrashStack stack;
  prepare(prepared);

  struct sigaction sa {};
  sa.sa_sigaction = onFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // A fault inside the handler, with its signal blocked, ends the process by the kernel's hand.
  sigemptyset(&sa.sa_mask);
  for (int sig : guardedSignals)
    sigaddset(&sa.sa_mask, sig);
  for (int sig : guardedSignals)
    sigaction(sig, &sa, nullptr);
}

}  // namespace recomp::app
