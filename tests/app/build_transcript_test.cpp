/*
 * Sends output with carriage returns and with a stray byte through App::out: the log keeps the
 * stray byte raw, the transcript shows U+FFFD for it.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "support/temp_dir.h"

namespace recomp::app {
namespace {

TEST(Transcript, TheLogGetsTheBytesWithCrAsLf) {
  test::TempDir tmp;
  auto logf = sys::File::create(tmp.path("build.log"), 0666);
  ASSERT_TRUE(logf) << logf.error().message();
  App a;
  a.out("50%\r75%\r100%\n", &*logf);
  a.out("bad \xff byte\n", &*logf);
  ASSERT_TRUE(logf->close());
  EXPECT_EQ(test::readAll(tmp.path("build.log")), "50%\n75%\n100%\nbad \xff byte\n");
  EXPECT_EQ(a.transcript.lines[1], "bad \xef\xbf\xbd byte");
}

}  // namespace
}  // namespace recomp::app
