#include <gtest/gtest.h>

#include <regex>

#include "port/diag_log.h"
#include "support/temp_dir.h"

namespace recomp::port {
namespace {

class DiagLog : public ::testing::Test {
 protected:
  test::TempDir tmp;
  test::EnvOverride config{"XDG_CONFIG_HOME", tmp.mkdir("config")};
  std::string text() const { return test::readAll(tmp.path("config/forgeway/launcher.log")); }
};

const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) )";

// A folder or tag that holds a line break and a time cannot pass for an entry of its own.
TEST_F(DiagLog, AMessageStaysOneLine) {
  note("start /tmp/x\n2027-01-01T00:00:00Z stopped: forged\r\x1b[1A v1 (c)");
  EXPECT_TRUE(std::regex_match(
      text(),
      std::regex(stamp +
                 R"(start /tmp/x\\n2027-01-01T00:00:00Z stopped: forged\\r\\x1b\[1A v1 \(c\)\n)")))
      << text();
}

TEST_F(DiagLog, ATraceFollowsItsMessageOneIndentedLineEach) {
  note("panic: bad\nvalue", "  frame one\n  /odd\n2027-01-01T00:00:00Z folder/x(+0x1)\n\n");
  EXPECT_TRUE(std::regex_match(
      text(),
      std::regex(
          stamp +
          R"(panic: bad\\nvalue\n  frame one\n  /odd\n  2027-01-01T00:00:00Z folder/x\(\+0x1\)\n)")))
      << text();
}

}  // namespace
}  // namespace recomp::port
