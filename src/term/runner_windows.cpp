// The runner on a Windows pseudo console. Setup is a straight line (pipes, console, attribute
// list, process) and every handle has an owner declared in that order, so each failure path is
// the owners' destructors releasing what exists in reverse. The process starts suspended and
// goes into a job object of its own before it runs, so that Kill can end everything it starts,
// also descendants whose parent has already ended. A waiter thread takes the exit code and then
// closes the pseudo console: only that close ends the output pipe, which is how the reader
// learns the end.
#include <fmt/format.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "sys/command_line.h"
#include "sys/crash_stack.h"
#include "sys/os/child_start_windows.h"
#include "sys/os/handle_windows.h"
#include "sys/os/system_text_windows.h"
#include "sys/search_path.h"
#include "sys/wine_console_windows.h"
#include "term/job_windows.h"
#include "term/runner.h"

namespace recomp::term {

using sys::Handle;
using sys::systemText;

struct Console {
  Handle conin;    // the input pipe's write end
  Handle conout;   // the output pipe's read end
  Handle job;      // kept while the Proc lives, so that Kill finds it by name
  Handle process;  // kept while the Proc lives, so that the system gives its id to no other
  std::future<std::int64_t> exitCode;
  std::optional<std::int64_t> code;
};

namespace {

// Declared by the system headers only for Windows 10 1809 and later; the functions are looked
// up at run time so that the program still starts on an older Windows.
using PseudoConsoleHandle = void*;
using CreatePseudoConsoleFn = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, PseudoConsoleHandle*);
using ClosePseudoConsoleFn = void(WINAPI*)(PseudoConsoleHandle);
constexpr DWORD_PTR pseudoConsoleAttribute = 0x20016;  // PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE

std::unexpected<Error> systemError(DWORD code) {
  return fail(systemText(code));
}
std::unexpected<Error> lastError() {
  return systemError(GetLastError());
}

template <class Fn>
Fn lookUp(HMODULE module, const char* name) {
  if (!module) return nullptr;
  // Through void(*)(): GetProcAddress's own type says nothing about the function's.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class PseudoConsole {
 public:
  PseudoConsole(ClosePseudoConsoleFn close, PseudoConsoleHandle handle)
      : close_(close), handle_(handle) {}
  PseudoConsole(PseudoConsole&& other) noexcept
      : close_(other.close_), handle_(std::exchange(other.handle_, nullptr)) {}
  PseudoConsole& operator=(PseudoConsole&&) = delete;
  PseudoConsole(const PseudoConsole&) = delete;
  PseudoConsole& operator=(const PseudoConsole&) = delete;
  ~PseudoConsole() { reset(); }

  PseudoConsoleHandle get() const { return handle_; }
  void reset() {
    if (handle_) close_(std::exchange(handle_, nullptr));
  }

 private:
  ClosePseudoConsoleFn close_;
  PseudoConsoleHandle handle_;
};

// A job object for the process `pid`, under the name Kill looks for. An object of that name
// that already exists is someone else's: then the process goes without a job (Kill falls back
// to taskkill).
Handle jobFor(DWORD pid) {
  SetLastError(ERROR_SUCCESS);
  Handle job{CreateJobObjectW(nullptr, jobName(pid).c_str())};
  if (job && GetLastError() == ERROR_ALREADY_EXISTS) job.reset();
  return job;
}

// What the waiter owns: the process and its console, and where the exit code goes.
struct Waiting {
  Handle process;
  PseudoConsole console;
  std::promise<std::int64_t> code;
};

void waitFor(std::shared_ptr<Waiting> w) {
  const sys::CrashStack crashStack;
  WaitForSingleObject(w->process.get(), INFINITE);
  DWORD status = 0;
  if (!GetExitCodeProcess(w->process.get(), &status)) status = 0;
  w->process.reset();
  w->console.reset();  // ends the console: the reader gets the rest of the output, then the end
  w->code.set_value(static_cast<std::int64_t>(status));
}

}  // namespace

Result<Proc> Start(std::string_view dir, std::string_view name, std::span<const std::string> args) {
  auto found = sys::findExecutable(name);
  if (!found) return std::unexpected(found.error());
  sys::consoleForPseudoConsoles();

  Handle inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(inRead.out(), inWrite.out(), nullptr, 0)) return lastError();
  if (!CreatePipe(outRead.out(), outWrite.out(), nullptr, 0)) return lastError();

  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto create = lookUp<CreatePseudoConsoleFn>(kernel, "CreatePseudoConsole");
  const auto close = lookUp<ClosePseudoConsoleFn>(kernel, "ClosePseudoConsole");
  DWORD problem = ERROR_PROC_NOT_FOUND;
  PseudoConsoleHandle made = nullptr;
  if (create && close) {
    const HRESULT result =
        create(COORD{consoleColumns, consoleRows}, inRead.get(), outWrite.get(), 0, &made);
    problem = FAILED(result) ? static_cast<DWORD>(result) : 0;
  }
  // The console holds references of its own to these two.
  inRead.reset();
  outWrite.reset();
  if (problem != 0) {
    return std::unexpected(
        wrap("no pseudo console (Windows 10 1809 or later is needed)", Error{systemText(problem)}));
  }
  PseudoConsole console{close, made};

  sys::AttributeList attributes;
  if (!attributes.make(pseudoConsoleAttribute, console.get(), sizeof(PseudoConsoleHandle))) {
    return lastError();
  }

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  // Null standard handles keep ours away from the child, which talks to its console only.
  // Wine's pseudo console then shows nothing, so there the flag stays off.
  if (!sys::underWine()) info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.lpAttributeList = attributes.get();

  auto child = sys::startChild(
      {.path = *found,
       .commandLine = sys::commandLine(*found, args),
       .folder = dir,
       .flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED},
      info.StartupInfo);
  if (!child) return fail(sys::startFailureText(child.error()));
  auto waiting = std::make_shared<Waiting>(
      Waiting{std::move(child->process), std::move(console), std::promise<std::int64_t>{}});
  Handle thread = std::move(child->thread);

  Handle job = jobFor(child->pid);
  if (job && !AssignProcessToJobObject(job.get(), waiting->process.get())) job.reset();
  if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD error = GetLastError();
    TerminateProcess(waiting->process.get(), 1);
    return systemError(error);
  }
  thread.reset();

  auto state = std::make_shared<Console>();
  state->conin = std::move(inWrite);
  state->conout = std::move(outRead);
  state->job = std::move(job);
  HANDLE held = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), waiting->process.get(), GetCurrentProcess(), &held, 0,
                      FALSE, DUPLICATE_SAME_ACCESS)) {
    state->process = Handle{held};
  }
  state->exitCode = waiting->code.get_future();
  try {
    std::thread{waitFor, waiting}.detach();
  } catch (const std::system_error& e) {
    TerminateProcess(waiting->process.get(), 1);
    return fail(fmt::format("starting the waiter: {}", e.what()));
  }
  return Proc{std::move(state), static_cast<std::int64_t>(child->pid)};
}

Result<std::size_t> ConsoleOutput::Read(std::span<char> buffer) {
  Console& c = *console_;
  if (!c.conout) return 0;
  const auto size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
  for (;;) {
    DWORD n = 0;
    if (ReadFile(c.conout.get(), buffer.data(), size, &n, nullptr)) {
      if (n > 0) return n;
      continue;  // an empty write on the other side
    }
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return 0;  // the console is closed and everything read
    return systemError(error);
  }
}

Result<std::size_t> ConsoleInput::Write(std::string_view bytes) {
  Console& c = *console_;
  if (!c.conin) return fail("writing to the console: it is closed");
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - sent, MAXDWORD));
    DWORD n = 0;
    if (!WriteFile(c.conin.get(), bytes.data() + sent, size, &n, nullptr)) return lastError();
    sent += n;
  }
  return sent;
}

std::int64_t Proc::Wait() {
  Console& c = *console_;
  if (!c.code) {
    c.code = c.exitCode.get();
    c.conin.reset();
    c.conout.reset();
  }
  return *c.code;
}

}  // namespace recomp::term
