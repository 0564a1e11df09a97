// Ending a command's process tree: the job object that Start put it into, which holds every
// descendant, also those whose parent has already ended. For a process without a job of ours,
// the system's taskkill, which follows parent links only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sys/os/handle_windows.h"
#include "sys/process.h"
#include "term/job_windows.h"
#include "term/kill.h"

namespace recomp::term {

using sys::Handle;
namespace {

// taskkill /T /F /PID pid, hidden, waited for; its outcome changes nothing here.
void taskkill(DWORD pid) {
  const std::vector<std::string> args{"/T", "/F", "/PID", std::to_string(pid)};
  sys::ProcessOptions options;
  options.hidden = true;
  (void)sys::runProcess("taskkill", args, options);
}

}  // namespace

void Kill(std::int64_t pid) {
  if (pid <= 0 || pid > static_cast<std::int64_t>(MAXDWORD)) return;
  const auto id = static_cast<DWORD>(pid);
  if (Handle job{OpenJobObjectW(JOB_OBJECT_TERMINATE, FALSE, jobName(id).c_str())}) {
    TerminateJobObject(job.get(), 1);
    return;
  }
  taskkill(id);
}

}  // namespace recomp::term
