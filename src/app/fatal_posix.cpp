#include <signal.h>

#include <array>
#include <cstring>
#include <string>

#include "app/fatal.h"

namespace recomp::app {
namespace {

std::string signalText(int sig) {
  switch (sig) {
    case SIGSEGV: return "signal SIGSEGV: segmentation violation";
    case SIGBUS: return "signal SIGBUS: bus error";
    case SIGFPE: return "signal SIGFPE: floating-point exception";
    case SIGILL: return "signal SIGILL: illegal instruction";
    default: return "signal " + std::to_string(sig);
  }
}

// A crash report is the last thing the process does, so the handler may use what a normal
// thread uses (files, the message box); the default action is restored first so a crash
// inside the report ends the process instead of looping.
void onFatalSignal(int sig) { panic(signalText(sig)); }

}  // namespace

void installPlatformGuard() {
  // The handler runs on its own stack so that a stack overflow can still be reported. The
  // stack lives as long as the process; it is the guard's own, touched by nothing else.
  static std::array<char, 64 * 1024> altStack;
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  sigaltstack(&ss, nullptr);

  struct sigaction sa {};
  sa.sa_handler = onFatalSignal;
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
}

}  // namespace recomp::app
