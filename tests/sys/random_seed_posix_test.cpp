// The seeds of temporary names: std::random_device's arc4random source, which the portable
// build answers with a stand-in of its own (src/sys/portable/arc4random.c).
#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

TEST(RandomSeed, TheArc4randomSourceGivesFreshWords) {
  std::random_device source{"arc4random"};
  std::set<unsigned> seen;
  for (int i = 0; i < 64; ++i)
    seen.insert(source());
  // 64 draws of 32 bits: a repeat has a chance of about one in two million.
  EXPECT_GE(seen.size(), 63u);
}

}  // namespace
