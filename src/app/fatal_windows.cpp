// The unhandled-exception filter. A crash can come from anywhere, also from inside the heap
// with its lock held, so the filter takes no heap memory: what it needs is made when the guard
// is installed, the log entries are made in memory of its own and written through a handle
// opened by the kernel's own call (the usual file opening converts the path on the heap), and
// the message box, which needs the heap, is shown by a thread made at start-up, only once that
// thread has found the heap free.
#include <windows.h>
// after windows.h
#include <winternl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "app/fatal.h"
#include "app/fatal_report.h"
#include "port/diag_log.h"
#include "sys/clock.h"
#include "sys/crash_stack.h"
#include "sys/os/utf16.h"
#include "sys/stack_trace.h"

namespace recomp::app {
namespace {

using NtCreateFileFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                        PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);

constexpr ULONG openIf = 3;                // FILE_OPEN_IF
constexpr ULONG directoryFile = 0x1;       // FILE_DIRECTORY_FILE
constexpr ULONG synchronousIo = 0x20;      // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG nonDirectoryFile = 0x40;   // FILE_NON_DIRECTORY_FILE
constexpr ULONG caseInsensitive = 0x40;    // OBJ_CASE_INSENSITIVE
constexpr DWORD boxWait = 5000;            // for the box thread to find the heap free, in ms
constexpr std::size_t ntPrefixLength = 4;  // "\??\"

// Everything the filter uses. It is the process's one crash report, reached from the filter,
// which is why it is not an object someone owns.
struct Prepared {
  NtCreateFileFn createFile = nullptr;
  std::array<wchar_t, 2048> ntLogPath{};  // the log's path in the kernel's form, \??\C:\...
  std::size_t ntLogPathLength = 0;        // 0: none
  std::array<char, 2048> logPath{};       // as the program names it, for the box
  std::size_t logPathLength = 0;
  ZoneOffsets zone;
  sys::CrashTrace trace;
  std::array<sys::CrashFrame, 64> frames{};
  std::array<char, std::size_t{32} * 1024> entry{};
  std::array<char, std::size_t{8} * 1024> boxText{};
  std::array<wchar_t, std::size_t{8} * 1024> box{};
  std::array<char, 96> value{};
  HANDLE boxRequested = nullptr;  // set by the filter: the text is in `box`
  HANDLE heapFree = nullptr;      // set by the box thread before it makes the box
  HANDLE boxThread = nullptr;
};
constinit Prepared prepared;
// The thread that reports, or 0.
constinit std::atomic<DWORD> reporter{0};

[[noreturn]] void quit() {
  // Ends every thread at once, without the libraries' detach notices (which take the loader's
  // lock).
  for (;;)
    TerminateProcess(GetCurrentProcess(), 1);
}

// Opens the kernel path's first `length` characters; FILE_OPEN_IF makes what is missing.
HANDLE openLogPart(std::size_t length, ACCESS_MASK access, ULONG options) {
  UNICODE_STRING name{};
  name.Buffer = prepared.ntLogPath.data();
  name.Length = static_cast<USHORT>(length * sizeof(wchar_t));
  name.MaximumLength = name.Length;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.ObjectName = &name;
  attributes.Attributes = caseInsensitive;
  IO_STATUS_BLOCK status{};
  HANDLE handle = nullptr;
  const NTSTATUS result = prepared.createFile(
      &handle, access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, openIf, options | synchronousIo,
      nullptr, 0);
  return result >= 0 ? handle : nullptr;
}

// Like the diagnostic log's own writer: the folders made, the file opened for appending, the
// entry in one write, the file closed.
void appendToLog(std::string_view entry) {
  const Prepared& p = prepared;
  if (p.ntLogPathLength == 0 || p.createFile == nullptr) return;
  // Folders below the drive's root ("\??\C:\"), each one made when missing.
  for (std::size_t i = ntPrefixLength + 3; i < p.ntLogPathLength; ++i) {
    if (p.ntLogPath[i] != L'\\') continue;
    if (HANDLE folder = openLogPart(i, FILE_LIST_DIRECTORY, directoryFile)) CloseHandle(folder);
  }
  HANDLE file = openLogPart(p.ntLogPathLength, FILE_APPEND_DATA, nonDirectoryFile);
  if (file == nullptr) return;
  DWORD written = 0;
  WriteFile(file, entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
  CloseHandle(file);
}

void writeStandardError(std::string_view text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// UTF-8 to UTF-16 by hand: the system's conversion is not promised to stay off the heap.
void widenInto(std::span<wchar_t> out, std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size() && n + 2 < out.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3f >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    i += length;
    if (c >= 0x10000) {
      out[n++] = static_cast<wchar_t>(0xd800 + ((c - 0x10000) >> 10));
      out[n++] = static_cast<wchar_t>(0xdc00 + ((c - 0x10000) & 0x3ff));
    } else {
      out[n++] = static_cast<wchar_t>(c);
    }
  }
  out[n] = L'\0';
}

DWORD WINAPI showBoxWhenAsked(void*) {
  const sys::CrashStack crashStack;
  WaitForSingleObject(prepared.boxRequested, INFINITE);
  // The box's window and text take heap memory: a heap whose lock the crash left held would
  // keep this thread waiting here, and the filter then ends the process without the box.
  HANDLE heap = GetProcessHeap();
  HeapLock(heap);
  HeapUnlock(heap);
  SetEvent(prepared.heapFree);
  MessageBoxW(nullptr, prepared.box.data(), L"recomp installer", MB_OK | MB_ICONERROR);
  return 0;
}

void showBox() {
  Prepared& p = prepared;
  if (p.boxThread == nullptr) return;
  FixedText text{p.boxText};
  appendBoxText(text, std::string_view{p.value.data()}, {p.logPath.data(), p.logPathLength});
  widenInto(p.box, text.view());
  SetEvent(p.boxRequested);
  if (WaitForSingleObject(p.heapFree, boxWait) == WAIT_OBJECT_0) {
    WaitForSingleObject(p.boxThread, INFINITE);
  }
}

std::string_view exceptionText(DWORD code) {
  FixedText text{prepared.value};
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      text << "access violation";
      break;
    case EXCEPTION_STACK_OVERFLOW:
      text << "stack overflow";
      break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      text << "integer divide by zero";
      break;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      text << "illegal instruction";
      break;
    default:
      text << "exception";
      break;
  }
  text << " (code ";
  text.hex(code, 8) << ')';
  return {text.terminated()};
}

// The panic's two log entries, the message on standard error, the box, and the end with status
// 1: what `panic` does, without the heap.
[[noreturn]] void report(std::string_view value, const void* from) {
  Prepared& p = prepared;
  const std::size_t frameCount = p.trace.capture(p.frames, from);
  FILETIME ticks{};
  GetSystemTimeAsFileTime(&ticks);
  // 100-nanosecond steps since 1601.
  const long long now =
      static_cast<long long>(
          (static_cast<std::uint64_t>(ticks.dwHighDateTime) << 32 | ticks.dwLowDateTime) /
          10'000'000) -
      11'644'473'600LL;

  FixedText entry{p.entry};
  appendPanicEntry(entry, now, p.zone, value, std::span{p.frames}.first(frameCount));
  appendToLog(entry.view());
  entry.clear();
  appendStopEntry(entry, now, p.zone, value);
  appendToLog(entry.view());

  entry.clear();
  entry << value;
  writeStandardError(entry.endLine().view());
  showBox();
  quit();
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
  const DWORD self = GetCurrentThreadId();
  DWORD nobody = 0;
  if (!reporter.compare_exchange_strong(nobody, self)) {
    // A failure inside the report itself, or in the box's thread, ends the process at once;
    // another thread's crash waits for the report under way, which ends the process.
    if (nobody == self || GetThreadId(prepared.boxThread) == self) quit();
    for (;;)
      Sleep(INFINITE);
  }
  report(exceptionText(info->ExceptionRecord->ExceptionCode),
         info->ExceptionRecord->ExceptionAddress);
}

// The kernel's form of a path: \??\C:\... for a drive path, \??\UNC\server\... for a share.
std::wstring kernelPath(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\")) return L"\\??\\" + path.substr(4);
  if (path.starts_with(L"\\\\")) return L"\\??\\UNC\\" + path.substr(2);
  return L"\\??\\" + path;
}

void prepare(Prepared& p) {
  p.createFile = reinterpret_cast<NtCreateFileFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
  const std::string path = port::logPath();
  const std::wstring ntPath = kernelPath(sys::widen(path));
  if (ntPath.size() < p.ntLogPath.size() && path.size() < p.logPath.size()) {
    ntPath.copy(p.ntLogPath.data(), ntPath.size());
    p.ntLogPathLength = ntPath.size();
    path.copy(p.logPath.data(), path.size());
    p.logPathLength = path.size();
  }
  p.zone = ZoneOffsets::around(std::time(nullptr),
                               [](long long t) { return sys::localTime(t).offsetSeconds; });
  p.trace.prepare();
  if (p.boxThread == nullptr) {
    p.boxRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    p.heapFree = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (p.boxRequested && p.heapFree) {
      p.boxThread = CreateThread(nullptr, 0, showBoxWhenAsked, nullptr, 0, nullptr);
    }
  }
}

}  // namespace

void installPlatformGuard() {
  // The installing thread's crash stack; the threads the program starts make their own.
  thread_local const sys::CrashStack stack;
  prepare(prepared);
  SetUnhandledExceptionFilter(onUnhandledException);
}

}  // namespace recomp::app
