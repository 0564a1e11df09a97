// The crash stack: made for the calling thread only, and the thread's earlier stack put back.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <thread>

#include "sys/crash_stack.h"

namespace recomp::sys {
namespace {

stack_t current() {
  stack_t s{};
  sigaltstack(nullptr, &s);
  return s;
}

// A sanitizer gives every thread a stack of its own, so the checks compare with what the thread
// had, not with having none.
TEST(CrashStack, IsTheCallingThreadsOwnAndPutsBackTheOneBefore) {
  std::thread([] {
    const stack_t original = current();
    std::array<char, std::size_t{64} * 1024> earlier{};
    stack_t before{};
    before.ss_sp = earlier.data();
    before.ss_size = earlier.size();
    ASSERT_EQ(sigaltstack(&before, nullptr), 0);
    {
      const CrashStack stack;
      ASSERT_TRUE(stack.installed());
      const stack_t now = current();
      EXPECT_EQ(now.ss_flags & SS_DISABLE, 0);
      EXPECT_NE(now.ss_sp, earlier.data());
      EXPECT_GE(now.ss_size, std::size_t{64} * 1024);
      std::thread([ours = now.ss_sp] { EXPECT_NE(current().ss_sp, ours); }).join();
    }
    EXPECT_EQ(current().ss_sp, earlier.data());
    sigaltstack(&original, nullptr);
  }).join();

  std::thread([] {
    const stack_t before = current();
    { const CrashStack stack; }
    const stack_t after = current();
    EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
    if ((before.ss_flags & SS_DISABLE) == 0) {
      EXPECT_EQ(after.ss_sp, before.ss_sp);
    }
  }).join();
}

}  // namespace
}  // namespace recomp::sys
