// Starting other programs: found on the search path, in a working folder, with additions to
// the inherited environment, optionally without a window (Windows) and with standard output
// captured. A started child is always waited for, by `wait` or by a task left behind.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace recomp::sys {

struct ProcessOptions {
  // The child's working folder; empty keeps ours.
  std::string dir;
  // Added to the inherited environment; an inherited variable of the same name is replaced
  // (names compared as the system does: letter case ignored on Windows).
  std::vector<std::pair<std::string, std::string>> env;
  // Windows: no window at all (a hidden window and CREATE_NO_WINDOW). Ignored elsewhere.
  bool hidden = false;
  // Windows: a console window of the child's own (CREATE_NEW_CONSOLE) rather than ours, for a
  // console program the user is to see; not together with `hidden`. Ignored elsewhere.
  bool newConsole = false;
  // Standard output goes to a pipe that `wait` reads to its end.
  bool captureOutput = false;
  // Windows: the command line exactly as given instead of one composed from the arguments,
  // for programs such as cmd that parse their own. Ignored elsewhere.
  std::string windowsCommandLine;
};

struct ProcessExit {
  // The exit status, never negative: the system's unsigned 32-bit code on Windows; elsewhere
  // the exit status, or 128 + the signal's number for a child that a signal ended.
  std::int64_t code = 0;
  std::string output;  // standard output, when it was captured
};

class Process {
 public:
  // Starts `program` (see findExecutable: a bare name is looked up on PATH, never in the
  // current folder) with `args`. On failure nothing is left running.
  static Result<Process> start(std::string_view program, std::span<const std::string> args,
                               const ProcessOptions& options = {});

  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // A child not yet waited for is handed to a background task that waits for it.
  ~Process();

  std::int64_t pid() const;

  // Reads the captured output to its end, then waits for the child to end. Call it once; a
  // read error is reported after the child has been waited for.
  Result<ProcessExit> wait();

  // Leaves a background task that waits for the child and ignores how it ended; the
  // captured output, if any, is no longer read.
  void detach();

 private:
  struct State;  // the platform's handles
  explicit Process(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Starts `program` and waits for it: start followed by wait.
Result<ProcessExit> runProcess(std::string_view program, std::span<const std::string> args,
                               const ProcessOptions& options = {});

}  // namespace recomp::sys
