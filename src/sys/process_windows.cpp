// Children started with CreateProcessW: the full path as the application name, a command line
// the usual argument parser splits back into the arguments, and only the handles meant for the
// child inherited (a handle list), so that two starts on two threads cannot leak pipes into
// each other's children.
#include <fmt/format.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "sys/command_line.h"
#include "sys/crash_stack.h"
#include "sys/os/child_start_windows.h"
#include "sys/os/handle_windows.h"
#include "sys/os/system_text_windows.h"
#include "sys/os/utf16.h"
#include "sys/process.h"
#include "sys/search_path.h"

namespace recomp::sys {
namespace {

std::unexpected<Error> systemError(std::string_view what, DWORD code) {
  return fail(fmt::format("{}: {}", what, systemText(code)));
}
std::unexpected<Error> lastError(std::string_view what) {
  return systemError(what, GetLastError());
}

// The block GetEnvironmentStringsW hands out, given back on every path.
struct EnvironmentStrings {
  EnvironmentStrings() : block(GetEnvironmentStringsW()) {}
  ~EnvironmentStrings() {
    if (block) FreeEnvironmentStringsW(block);
  }
  EnvironmentStrings(const EnvironmentStrings&) = delete;
  EnvironmentStrings& operator=(const EnvironmentStrings&) = delete;
  wchar_t* block;
};

// The name of "NAME=value"; entries such as "=C:=C:\dir" have a name that starts with "=".
std::wstring_view nameOf(std::wstring_view entry) {
  return entry.substr(0, entry.find(L'=', 1));
}

int compareNames(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE);
}

// Our environment with `additions` in place of variables of the same names (letter case
// ignored), sorted by name as CreateProcessW expects, as one UTF-16 block.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& additions) {
  std::vector<std::wstring> added;
  for (const auto& [name, value] : additions)
    added.push_back(widen(name + "=" + value));
  std::vector<std::wstring> entries;
  EnvironmentStrings current;
  for (const wchar_t* e = current.block; e && *e; e += wcslen(e) + 1) {
    const std::wstring_view entry{e};
    const bool replaced = std::ranges::any_of(added, [&](const std::wstring& a) {
      return compareNames(nameOf(a), nameOf(entry)) == CSTR_EQUAL;
    });
    if (!replaced) entries.emplace_back(entry);
  }
  entries.insert(entries.end(), added.begin(), added.end());
  std::ranges::stable_sort(entries, [](const std::wstring& a, const std::wstring& b) {
    return compareNames(nameOf(a), nameOf(b)) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& e : entries) {
    block += e;
    block += L'\0';
  }
  block += L'\0';
  if (entries.empty()) block += L'\0';
  return block;
}

void waitAndClose(Handle process) {
  const CrashStack crashStack;
  WaitForSingleObject(process.get(), INFINITE);
}

}  // namespace

struct Process::State {
  Handle process;  // empty once waited for or handed to a waiter
  DWORD pid = 0;
  Handle output;  // our end of the captured standard output
};

Process::Process(std::unique_ptr<State> state) : state_(std::move(state)) {}
Process::Process(Process&& other) noexcept = default;

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    detach();
    state_ = std::move(other.state_);
  }
  return *this;
}

Process::~Process() {
  detach();
}

std::int64_t Process::pid() const {
  return state_ && state_->process ? static_cast<std::int64_t>(state_->pid) : -1;
}

Result<Process> Process::start(std::string_view program, std::span<const std::string> args,
                               const ProcessOptions& options) {
  auto found = findExecutable(program);
  if (!found) return std::unexpected(found.error());

  auto state = std::make_unique<State>();
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (options.hidden) {
    info.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
    info.StartupInfo.wShowWindow = SW_HIDE;
    flags |= CREATE_NO_WINDOW;
  } else if (options.newConsole) {
    flags |= CREATE_NEW_CONSOLE;
  }

  // Captured output: the pipe's write end and the null device for the other two streams are
  // the only handles the child inherits.
  Handle outputWrite;
  Handle nul;
  AttributeList attributes;
  HANDLE inherited[2] = {};
  if (options.captureOutput) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return lastError("making a pipe");
    state->output.reset(readEnd);
    outputWrite.reset(writeEnd);
    if (!SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) return lastError("making a pipe");
    nul.reset(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!nul) return lastError("opening NUL");
    inherited[0] = outputWrite.get();
    inherited[1] = nul.get();
    if (!attributes.make(PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited)) {
      return lastError("preparing the command");
    }
    info.lpAttributeList = attributes.get();
    info.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = nul.get();
    info.StartupInfo.hStdOutput = outputWrite.get();
    info.StartupInfo.hStdError = nul.get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }

  const std::string line =
      options.windowsCommandLine.empty() ? commandLine(*found, args) : options.windowsCommandLine;
  const std::wstring environment =
      options.env.empty() ? std::wstring{} : environmentBlock(options.env);
  auto child = startChild({.path = *found,
                           .commandLine = line,
                           .folder = options.dir,
                           .environment = environment,
                           .flags = flags,
                           .inheritHandles = options.captureOutput},
                          info.StartupInfo);
  if (!child) {
    const std::string why = startFailureText(child.error());
    if (options.dir.empty()) return fail(fmt::format("{}: {}", *found, why));
    return fail(fmt::format("{} in {}: {}", *found, options.dir, why));
  }
  state->process = std::move(child->process);
  state->pid = child->pid;
  return Process{std::move(state)};
}

Result<ProcessExit> Process::wait() {
  if (!state_ || !state_->process) return fail("waiting for the process: it was not started");
  ProcessExit done;
  std::optional<Error> readError;
  if (state_->output) {
    char buffer[4096];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(state_->output.get(), buffer, sizeof buffer, &n, nullptr)) {
        if (const DWORD why = GetLastError(); why != ERROR_BROKEN_PIPE) {
          readError = Error{"reading the output: " + systemText(why)};
        }
        break;
      }
      if (n == 0) break;
      done.output.append(buffer, n);
    }
    state_->output.reset();
  }
  const Handle process = std::move(state_->process);
  DWORD code = 0;
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.get(), &code)) {
    return lastError("waiting for the process");
  }
  if (readError) return std::unexpected(*readError);
  done.code = static_cast<std::int64_t>(code);
  return done;
}

void Process::detach() {
  if (!state_) return;
  state_->output.reset();
  if (!state_->process) return;
  try {
    std::thread{waitAndClose, std::move(state_->process)}.detach();
  } catch (const std::system_error&) {
    state_->process.reset();  // nothing to reap on Windows: the child just runs on
  }
}

}  // namespace recomp::sys
