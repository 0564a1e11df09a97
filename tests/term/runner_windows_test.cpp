#include <gmock/gmock.h>
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <string>
#include <vector>

#include "support/console_windows.h"
#include "sys/os/handle_windows.h"
#include "term/clean.h"
#include "term/kill.h"
#include "term/runner.h"
#include "term/runner_support.h"

namespace recomp::term {

using sys::Handle;
namespace {

using test::readToEnd;
using ::testing::HasSubstr;

Proc startCmd(const std::string& script) {
  const std::vector<std::string> args{"/c", script};
  auto proc = Start("", "cmd", args);
  EXPECT_TRUE(proc) << proc.error().message();
  return std::move(*proc);
}

// The processes whose parent is `pid`, and theirs.
std::vector<DWORD> descendants(DWORD pid) {
  std::vector<std::pair<DWORD, DWORD>> all;  // process, parent
  Handle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    all.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
  }
  std::vector<DWORD> found{pid};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [process, parent] : all) {
      if (parent == found[i] && process != pid) found.push_back(process);
    }
  }
  found.erase(found.begin());
  return found;
}

// Every case runs with the console that lets the child's output reach its pseudo console, so
// that none depends on which ran first.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::childConsoleOutputArrives()) << "no console of our own under Wine";
  }
};

TEST_F(Runner, OutputArrivesWholeAndInOrder) {
  Proc proc = startCmd("for /L %i in (1,1,300) do @echo line %i");
  const std::string text = Clean(readToEnd(proc));
  EXPECT_EQ(proc.Wait(), 0);
  std::size_t at = 0;
  for (int i = 1; i <= 300; ++i) {
    const std::string line = "line " + std::to_string(i) + "\n";
    const std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "in\n" << text;
    at = found + line.size();
  }
}

TEST_F(Runner, WaitReportsTheExitCode) {
  struct Case {
    const char* script;
    std::int64_t code;
  } const cases[] = {
      {"exit 0", 0},
      {"exit 7", 7},
      {"exit -1", 4294967295},
  };
  for (const auto& c : cases) {
    Proc proc = startCmd(c.script);
    readToEnd(proc);
    EXPECT_EQ(proc.Wait(), c.code) << c.script;
  }
}

TEST_F(Runner, MissingProgramFailsBeforeAnythingIsMade) {
  const std::vector<std::string> none;
  auto proc = Start("", "recomp-no-such-program", none);
  ASSERT_FALSE(proc);
  EXPECT_THAT(proc.error().message(), HasSubstr("recomp-no-such-program"));
}

TEST_F(Runner, KillEndsTheWholeTree) {
  Proc proc = startCmd("cmd /c ping -n 1000 127.0.0.1 >nul");
  const auto pid = static_cast<DWORD>(proc.Pid);
  // Nothing of the tree can report that it has started, so the process table is looked at
  // until the grandchild is there; the deadline only turns a failure to start into a failure.
  std::vector<DWORD> below;
  for (const ULONGLONG deadline = GetTickCount64() + 30'000;
       below.size() < 2 && GetTickCount64() < deadline; SwitchToThread()) {
    below = descendants(pid);
  }
  ASSERT_EQ(below.size(), 2u) << "the tree did not start";
  std::vector<Handle> tree;
  tree.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, pid));
  for (DWORD p : below)
    tree.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, p));

  Kill(proc.Pid);
  for (const Handle& p : tree) {
    ASSERT_TRUE(p);
    // The deadline only turns a survivor into a failure instead of a hang.
    EXPECT_EQ(WaitForSingleObject(p.get(), 30'000), WAIT_OBJECT_0);
  }
  readToEnd(proc);
  EXPECT_EQ(proc.Wait(), 1u);  // the code Kill ends the job with
}

TEST_F(Runner, ReadingEndsWhenTheProcessEnds) {
  // The grandchild stays attached to the console; the end comes all the same.
  Proc proc = startCmd("start /b cmd /c ping -n 1000 127.0.0.1 >nul & echo last");
  const std::string output = Clean(readToEnd(proc));
  EXPECT_EQ(proc.Wait(), 0);
  EXPECT_THAT(output, HasSubstr("last"));
  Kill(proc.Pid);  // the grandchild
}

}  // namespace
}  // namespace recomp::term
