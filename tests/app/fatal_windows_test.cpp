// The unhandled-exception filter, each crash in a child process: the test program runs itself
// with one of the crashing cases below, closes the message box the crash shows, and reads the
// log.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>

#include "app/fatal.h"
#include "app/tasks.h"
#include "port/diag_log.h"
#include "support/temp_dir.h"
#include "sys/os/utf16.h"

namespace recomp::app {
namespace {

// A write to the first page, which is never mapped (and not null, which the undefined-behaviour
// checker would stop first).
void writeToNowhere() {
  volatile std::uintptr_t nowhere = 16;
  *reinterpret_cast<volatile int*>(nowhere) = 1;  // NOLINT(performance-no-int-to-ptr)
}

// Recurses until the thread's stack runs out; every frame keeps a little of it.
int deeper(volatile char* above, int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return above[0];
  return deeper(frame, depth + 1) + frame[0] + above[0];
}

// The crashing cases, run only as children of the tests further down.
TEST(CrashingChild, DISABLED_AccessViolation) {
  installGuard();
  writeToNowhere();
}

TEST(CrashingChild, DISABLED_StackOverflowOnATask) {
  installGuard();
  Tasks tasks;
  tasks.start([] { deeper(nullptr, 0); });
  tasks.wait();
}

TEST(CrashingChild, DISABLED_AccessViolationWhileAnotherThreadHoldsTheHeap) {
  installGuard();
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CreateThread(
      nullptr, 0,
      [](void* event) -> DWORD {
        HeapLock(GetProcessHeap());
        SetEvent(static_cast<HANDLE>(event));
        Sleep(INFINITE);
        return 0;
      },
      held, 0, nullptr);
  WaitForSingleObject(held, INFINITE);
  writeToNowhere();
}

// How a crashing child ended.
struct Ending {
  bool hung = false;  // still running at the time limit, then ended
  DWORD code = 0;
  std::wstring box;  // the text of the message box it showed, which the test closed
};

struct BoxSearch {
  DWORD process;
  HWND found = nullptr;
};

// The error box of `process`, if it shows one.
HWND findBox(DWORD process) {
  BoxSearch search{process};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<BoxSearch*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t title[64]{};
        GetWindowTextW(window, title, 64);
        if (owner != s.process || std::wstring_view{title} != L"recomp installer") return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The longest text among the box's static controls: its message.
std::wstring boxText(HWND box) {
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t kind[16]{};
        GetClassNameW(child, kind, 16);
        if (_wcsicmp(kind, L"Static") != 0) return TRUE;
        std::wstring t(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
        t.resize(
            static_cast<std::size_t>(GetWindowTextW(child, t.data(), static_cast<int>(t.size()))));
        auto& longest = *reinterpret_cast<std::wstring*>(data);
        if (t.size() > longest.size()) longest = t;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// Runs the crashing case `name`, closing its box when it shows one. A child that has not ended
// after a generous limit counts as hung (a report that waits for a lock never ends); the limit
// only stops the test from waiting forever, it measures nothing.
Ending runCrashingChild(std::wstring_view name) {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
  std::wstring line = L"\"" + self + L"\" --gtest_filter=CrashingChild.DISABLED_";
  line += name;
  line += L" --gtest_also_run_disabled_tests --gtest_catch_exceptions=0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  Ending ending;
  if (!CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &child)) {
    ADD_FAILURE() << "cannot start the child: " << GetLastError();
    return ending;
  }
  CloseHandle(child.hThread);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (WaitForSingleObject(child.hProcess, 100) == WAIT_TIMEOUT) {
    if (std::chrono::steady_clock::now() > deadline) {
      ending.hung = true;
      TerminateProcess(child.hProcess, 99);
      WaitForSingleObject(child.hProcess, INFINITE);
      break;
    }
    if (HWND box = findBox(child.dwProcessId)) {
      if (ending.box.empty()) ending.box = boxText(box);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  }
  GetExitCodeProcess(child.hProcess, &ending.code);
  CloseHandle(child.hProcess);
  return ending;
}

class Guard : public ::testing::Test {
 protected:
  // The user's own log (the child finds the same folder): only what a child adds counts.
  const std::string log = port::logPath();
};

bool underWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) )";

std::string quoted(std::string_view text) {
  return std::regex_replace(std::string{text}, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

TEST_F(Guard, EveryCrashEndsWithBothEntriesAndStatusOne) {
  struct Case {
    std::wstring_view name;
    std::string_view value;
    bool box;
    // Wine (8.0, measured) ignores the thread's stack guarantee: the handling of a stack
    // overflow runs out of the last page, and Wine then ends the thread without a word.
    bool notUnderWine = false;
  };
  for (const Case& c : {
           Case{L"AccessViolation", "access violation (code 0xc0000005)", true},
           Case{L"StackOverflowOnATask", "stack overflow (code 0xc00000fd)", true, true},
           // The box needs the heap, which stays locked: the end comes without it.
           Case{L"AccessViolationWhileAnotherThreadHoldsTheHeap",
                "access violation (code 0xc0000005)", false},
       }) {
    SCOPED_TRACE(sys::narrow(c.name));
    if (c.notUnderWine && underWine()) continue;
    const std::size_t before = test::readAll(log).size();
    const Ending ending = runCrashingChild(c.name);
    ASSERT_FALSE(ending.hung);
    EXPECT_EQ(ending.code, 1U);
    const std::string added = test::readAll(log).substr(before);
    const std::string value = quoted(c.value);
    EXPECT_TRUE(std::regex_match(added, std::regex(stamp + "panic: " + value + "\n(  [^\n]+\n)+" +
                                                   stamp + "stopped: " + value + "\n")))
        << added;
    if (c.box) {
      EXPECT_EQ(ending.box, sys::widen("The installer stopped: " + std::string{c.value} +
                                       "\n\nDetails: " + log));
    } else {
      EXPECT_EQ(ending.box, L"");
    }
  }
}

}  // namespace
}  // namespace recomp::app
