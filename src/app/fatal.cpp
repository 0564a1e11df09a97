#include "app/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "gfx/message_box.h"
#include "port/diag_log.h"
#include "sys/error_box.h"
#include "sys/stack_trace.h"

namespace recomp::app {

void fatal(const Error& e) {
  port::note("stopped: " + e.message());
  std::fputs((e.message() + "\n").c_str(), stderr);
  std::fflush(stderr);
  sys::showErrorBox("recomp installer",
                    "The installer stopped: " + e.message() + "\n\nDetails: " + port::logPath(),
                    gfx::showErrorBox);
  std::_Exit(1);
}

void panic(std::string_view value) {
  port::note("panic: " + std::string{value}, sys::stackTrace());
  fatal(Error{std::string{value}});
}

namespace {

// Runs where no handler was found for an exception: the throwing frame is still on the stack,
// so the trace shows where it came from.
[[noreturn]] void onTerminate() {
  std::string value = "terminate called without an exception";
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      value = e.what();
    } catch (...) {
      value = "an exception of unknown type";
    }
  }
  panic(value);
}

}  // namespace

void installPlatformGuard();  // fatal_posix.cpp / fatal_windows.cpp

void installGuard() {
  std::set_terminate(onTerminate);
  installPlatformGuard();
}

}  // namespace recomp::app
