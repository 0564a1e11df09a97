// Ending a command's process tree. The command runs in a session of its own, led by its keeper
// (see keeper_posix.h), so the tree is every process of that session, which also finds
// descendants whose parent has already gone, plus every descendant of those, which finds the
// ones that started a session of their own: the keeper adopts those whose parent has gone.
// Everything found is stopped first, so that nothing can fork or exit out of sight between two
// looks at the process table, and killed once a look finds nothing new.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "sys/os/fd_posix.h"
#include "term/kill.h"

namespace recomp::term {

using sys::Fd;
namespace {

// Enough looks for a tree that keeps forking while we stop it; each look is a few ms.
constexpr int maxLooks = 64;

struct ProcessInfo {
  pid_t parent = 0;
  pid_t session = 0;
};

// The parent and session of `pid` from /proc/<pid>/stat, whose second field (the command name
// in parentheses) may itself hold spaces and parentheses.
bool readInfo(pid_t pid, ProcessInfo& info) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  Fd file{::open(path, O_RDONLY | O_CLOEXEC)};
  if (!file) return false;
  char text[1024];
  const ssize_t n = ::read(file.get(), text, sizeof text);
  if (n <= 0) return false;
  std::string_view stat{text, static_cast<std::size_t>(n)};
  const std::size_t name = stat.rfind(')');
  if (name == std::string_view::npos) return false;
  stat.remove_prefix(name + 1);
  // state, parent, process group, session
  long fields[3] = {};
  std::size_t at = stat.find_first_not_of(' ');
  at = stat.find(' ', at);  // past the state
  for (long& f : fields) {
    if (at == std::string_view::npos) return false;
    at = stat.find_first_not_of(' ', at);
    const auto [end, ec] = std::from_chars(stat.data() + at, stat.data() + stat.size(), f);
    if (ec != std::errc{}) return false;
    at = static_cast<std::size_t>(end - stat.data());
  }
  info.parent = static_cast<pid_t>(fields[0]);
  info.session = static_cast<pid_t>(fields[2]);
  return true;
}

std::map<pid_t, ProcessInfo> processTable() {
  std::map<pid_t, ProcessInfo> table;
  DIR* proc = ::opendir("/proc");
  if (!proc) return table;
  while (const dirent* entry = ::readdir(proc)) {
    pid_t pid = 0;
    const std::string_view name{entry->d_name};
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc{} || end != name.data() + name.size()) continue;
    ProcessInfo info;
    if (readInfo(pid, info)) table[pid] = info;
  }
  ::closedir(proc);
  return table;
}

// The members of `session` and all their descendants.
std::set<pid_t> treeOf(pid_t session, const std::map<pid_t, ProcessInfo>& table) {
  std::set<pid_t> tree;
  for (const auto& [pid, info] : table) {
    if (info.session == session) tree.insert(pid);
  }
  for (bool grew = !tree.empty(); grew;) {
    grew = false;
    for (const auto& [pid, info] : table) {
      if (tree.contains(info.parent) && tree.insert(pid).second) grew = true;
    }
  }
  return tree;
}

}  // namespace

void Kill(std::int64_t pid) {
  if (pid <= 1 || pid > INT32_MAX) return;
  const auto session = static_cast<pid_t>(pid);
  // Never our own session, nor ourselves (a command's session is never ours).
  if (session == ::getsid(0)) return;
  const pid_t self = ::getpid();

  std::set<pid_t> stopped;
  for (int look = 0; look < maxLooks; ++look) {
    bool found = false;
    for (pid_t p : treeOf(session, processTable())) {
      if (p == self || !stopped.insert(p).second) continue;
      ::kill(p, SIGSTOP);
      found = true;
    }
    if (!found) break;
  }
  for (pid_t p : stopped)
    ::kill(p, SIGKILL);
}

}  // namespace recomp::term
