#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "sys/crash_stack.h"

namespace recomp::sys {
namespace {

// The report formats into memory of its own and walks the stack: a few pages are enough, the
// rest is headroom for the kernel's signal frame, which grows with the vector registers.
constexpr std::size_t stackSize = std::size_t{64} * 1024;

}  // namespace

CrashStack::CrashStack() {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const long least = ::sysconf(_SC_SIGSTKSZ);
  const std::size_t size = std::max(stackSize, least > 0 ? static_cast<std::size_t>(least) : 0);
  // A guard page below the stack: a handler that overruns it faults instead of writing over
  // whatever lies there.
  const std::size_t total = page + (size + page - 1) / page * page;
  void* mapping = ::mmap(nullptr, total, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return;
  auto* bytes = static_cast<std::byte*>(mapping);
  if (::mprotect(bytes, page, PROT_NONE) != 0) {
    ::munmap(mapping, total);
    return;
  }
  stack_t ours{};
  ours.ss_sp = bytes + page;
  ours.ss_size = total - page;
  stack_t before{};
  if (::sigaltstack(&ours, &before) != 0) {
    ::munmap(mapping, total);
    return;
  }
  mapping_ = mapping;
  mappingSize_ = total;
  previous_ = {before.ss_sp, before.ss_size, before.ss_flags & SS_DISABLE};
  installed_ = true;
}

CrashStack::~CrashStack() {
  if (!installed_) return;
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_ONSTACK) != 0) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (current.ss_sp == static_cast<std::byte*>(mapping_) + page) {
    stack_t before{};
    before.ss_sp = previous_.base;
    before.ss_size = previous_.size;
    before.ss_flags = previous_.flags;
    if (::sigaltstack(&before, nullptr) != 0) {
      stack_t none{};
      none.ss_flags = SS_DISABLE;
      if (::sigaltstack(&none, nullptr) != 0) return;  // still in use: leave the memory be
    }
  }
  ::munmap(mapping_, mappingSize_);
}

}  // namespace recomp::sys
