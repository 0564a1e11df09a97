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

TEST(CrashStack, IsTheCallingThreadsOwnAndPutsBackTheOneBefore) {
  std::thread([] {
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
      std::thread([] {
        EXPECT_NE(current().ss_flags & SS_DISABLE, 0) << "not another thread's";
      }).join();
    }
    EXPECT_EQ(current().ss_sp, earlier.data());
    stack_t none{};
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
  }).join();

  std::thread([] {
    { const CrashStack stack; }
    EXPECT_NE(current().ss_flags & SS_DISABLE, 0) << "a thread without one before has none after";
  }).join();
}

}  // namespace
}  // namespace recomp::sys
