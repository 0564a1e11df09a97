/*
 * Pairs each thread with a shared flag that the thread sets as its last act, so start() can join
 * ended threads without a long wait, while wait() joins them all.
 */
#include "app/tasks.h"

#include <system_error>

#include "sys/crash_stack.h"

namespace recomp::app {

bool Tasks::start(std::function<void()> work) {
  std::erase_if(tasks_, [](Task& t) {
    if (!t.ended->load()) return false;
    t.thread.join();
    return true;
  });
  auto ended = std::make_shared<std::atomic<bool>>(false);
  tasks_.reserve(tasks_.size() + 1);  // so that keeping the thread below cannot fail
  std::thread thread;
  try {
    thread = std::thread{[work = std::move(work), ended] {
      const sys::CrashStack crashStack;
      // An exception that left work() would end the whole program.
      work();
      ended->store(true);
    }};
  } catch (const std::system_error&) {
    return false;
  }
  tasks_.push_back({std::move(thread), std::move(ended)});
  return true;
}

void Tasks::wait() {
  for (Task& t : tasks_)
    t.thread.join();
  tasks_.clear();
}

}  // namespace recomp::app
