// Running a command in a console of its own (a pseudo console on Windows, a pseudo terminal
// elsewhere); term/kill.h ends it with everything it started.
//
// The calling order: Start; keep Pid where Kill can find it; Read until it reports the end or
// an error; Wait once. Kill may be called from any thread at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"
#include "term/console_size.h"

namespace recomp::term {

// One started command's console, pipes and process (defined by the platform's runner).
struct Console;

// The console's rendering of the command's output: UTF-8 text with terminal sequences.
class ConsoleOutput {
 public:
  // Blocks until output is there and places at most buffer.size() bytes of it into `buffer`.
  // 0 is the end of output: the process has ended and everything it wrote has been read. A
  // descendant that still holds the console after the process ended is not waited for.
  // `buffer` must not be empty.
  Result<std::size_t> Read(std::span<char> buffer);

 private:
  friend class Proc;
  explicit ConsoleOutput(std::shared_ptr<Console> console) : console_(std::move(console)) {}
  std::shared_ptr<Console> console_;
};

// The console's keyboard.
class ConsoleInput {
 public:
  // Sends all of `bytes`; returns how many were sent before an error, if any.
  Result<std::size_t> Write(std::string_view bytes);

 private:
  friend class Proc;
  explicit ConsoleInput(std::shared_ptr<Console> console) : console_(std::move(console)) {}
  std::shared_ptr<Console> console_;
};

// One running command, owned by whoever called Start.
class Proc {
 public:
  explicit Proc(std::shared_ptr<Console> console, std::int64_t pid)
      : Reader(console), Writer(console), Pid(pid), console_(std::move(console)) {}
  Proc(Proc&&) noexcept = default;
  Proc& operator=(Proc&&) noexcept = default;
  Proc(const Proc&) = delete;
  Proc& operator=(const Proc&) = delete;
  ~Proc() = default;

  ConsoleOutput Reader;
  ConsoleInput Writer;
  // The id Kill takes: the started process's id on Windows; elsewhere the id of the process
  // that keeps the command's session.
  std::int64_t Pid;

  // Waits until the process has ended and its console is closed, releases the console and
  // returns the exit code, never negative: the system's unsigned 32-bit status on Windows (a
  // process that exits with -1 gives 4294967295); elsewhere the exit status, or 128 + the
  // signal's number for a process that a signal ended, as shells report it. Call it once,
  // after reading has ended; later calls return the same code.
  std::int64_t Wait();

  Result<std::size_t> Read(std::span<char> buffer) { return Reader.Read(buffer); }
  Result<std::size_t> Write(std::string_view bytes) { return Writer.Write(bytes); }

 private:
  std::shared_ptr<Console> console_;
};

// Starts `name` (looked up on PATH, see sys::findExecutable) with `args` in the folder `dir`
// inside a new console of consoleColumns by consoleRows. The command inherits the program's
// environment. On failure nothing is left behind: no pipe, console or process.
Result<Proc> Start(std::string_view dir, std::string_view name, std::span<const std::string> args);

}  // namespace recomp::term
