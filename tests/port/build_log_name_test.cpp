#include "port/build_log_name.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

namespace recomp::port {
namespace {

TEST(BuildLogName, TheRepositorysNameAndTheStartWithASuffixWhileTaken) {
  const sys::LocalTime start{2027, 1, 2, 3, 4, 5};
  std::set<std::string> upTo99;
  upTo99.insert("port-20270102-030405.log");
  for (int n = 2; n <= 99; ++n)
    upTo99.insert(fmt::format("port-20270102-030405-{}.log", n));
  const struct {
    const char* what;
    const char* repo;
    std::set<std::string> taken;
    std::string want;
  } cases[] = {
      {"free", "owner/port", {}, "port-20270102-030405.log"},
      {"a repository without owner", "port", {}, "port-20270102-030405.log"},
      {"taken once", "owner/port", {"port-20270102-030405.log"}, "port-20270102-030405-2.log"},
      {"taken twice",
       "owner/port",
       {"port-20270102-030405.log", "port-20270102-030405-2.log"},
       "port-20270102-030405-3.log"},
      {"the first free name in turn",
       "owner/port",
       {"port-20270102-030405.log", "port-20270102-030405-3.log"},
       "port-20270102-030405-2.log"},
      {"another second's log is no matter",
       "owner/port",
       {"port-20270102-030404.log"},
       "port-20270102-030405.log"},
      {"all taken: the last name stands", "owner/port", upTo99, "port-20270102-030405-99.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto taken = [&](const std::string& name) { return c.taken.contains(name); };
    EXPECT_EQ(buildLogName(c.repo, start, taken), c.want);
  }
}

TEST(BuildLogName, EveryFieldHasItsWidth) {
  const auto never = [](const std::string&) { return false; };
  EXPECT_EQ(buildLogName("o/r", {987, 12, 31, 23, 59, 9}, never), "r-09871231-235909.log");
  EXPECT_EQ(buildLogName("o/r", {2030, 7, 8, 0, 0, 0}, never), "r-20300708-000000.log");
}

}  // namespace
}  // namespace recomp::port
