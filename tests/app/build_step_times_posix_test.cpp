// The step times of a successful build, kept for the next one: a first build records them, and
// a second build of the same setup tells the time left from them. The setup waits at pipes of
// the test's between its steps, and the build's clock is the test's, so the steps take the
// times the test gives them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "build_run_fixture.h"
#include "port/step_times.h"
#include "support/faces.h"
#include "sys/fs.h"
#include "ui/layout.h"
#include "ui_fixture.h"

namespace recomp::app {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

class BuildStepTimes : public test::BuildRunFixture {
 protected:
  void SetUp() override {
    BuildRunFixture::SetUp();
    a.srcs = recomp::test::faceSources();
    a.clock = [this] { return std::chrono::steady_clock::time_point{} + minutes{passed.load()}; };
    for (const char* gate : {"g1", "g2", "g3"}) {
      ASSERT_EQ(::mkfifo(tmp.path(gate).c_str(), 0600), 0);
    }
    std::string script;
    const char* names[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
      script += "echo '[" + std::to_string(i + 1) + "/3] " + names[i] + "'\n";
      script += "read x < '" + tmp.path("g" + std::to_string(i + 1)) + "'\n";
    }
    serveSetup(script + "printf 'exit 0\\n' > play-fixture.sh\n");
  }

  // Lets the setup past the gate it waits at (once it reads it).
  void letGo(const char* gate) {
    const int fd = ::open(tmp.path(gate).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
  }

  bool waitForStep(std::int64_t n) {
    return waitFor([&] {
      std::lock_guard lock{a.mu};
      return a.transcript.step == n;
    });
  }

  // The progress screen's text on the elapsed line's right, if any.
  std::optional<std::string> timeLeftShown() {
    (void)a.Layout(host, ui::windowWidth, ui::windowHeight);
    gfx::DrawList d(ui::windowWidth, ui::windowHeight);
    a.Draw(host, d);
    for (const auto& c : d.commands()) {
      const auto* t = std::get_if<gfx::TextCommand>(&c);
      if (t && t->s.starts_with("about ")) return t->s;
    }
    return std::nullopt;
  }

  // One build whose steps take 2, 5 and 3 minutes; what the screen shows a minute into the
  // second step.
  std::optional<std::string> buildShowingStepTwo() {
    std::optional<std::string> shown;
    a.build();
    EXPECT_TRUE(waitForStep(1));
    passed += 2;
    letGo("g1");
    EXPECT_TRUE(waitForStep(2));
    passed += 1;
    shown = timeLeftShown();
    passed += 4;
    letGo("g2");
    EXPECT_TRUE(waitForStep(3));
    passed += 3;
    letGo("g3");
    a.waitForBuild();
    a.runLater();
    return shown;
  }

  std::string timesFile() const { return port::stepTimesPath(a.stPath); }

  std::atomic<std::int64_t> passed{60};  // minutes on the build's clock
  test::FakeHost host;
};

TEST_F(BuildStepTimes, ASuccessfulBuildKeepsItsStepTimesAndTheNextOneTellsTheTimeLeft) {
  EXPECT_EQ(buildShowingStepTwo(), std::nullopt);  // no earlier build on this computer
  ASSERT_EQ(a.scr, screenDone);
  const std::string state = test::readAll(a.stPath);
  EXPECT_EQ(port::decodeStepTimes(test::readAll(timesFile())),
            (std::vector<milliseconds>{minutes{2}, minutes{5}, minutes{3}}));

  EXPECT_EQ(buildShowingStepTwo(), "about 7 minutes left");  // 4 of step 2's, 3 of step 3's
  ASSERT_EQ(a.scr, screenDone);
  EXPECT_EQ(test::readAll(a.stPath), state);  // the state file knows nothing of it
}

TEST_F(BuildStepTimes, AFailedBuildKeepsTheLastSuccessfulOnesTimes) {
  const std::string kept = port::encodeStepTimes(std::vector<milliseconds>{minutes{1}});
  ASSERT_TRUE(sys::makeDirs(tmp.path("config/forgeway")));
  ASSERT_TRUE(sys::writeFileAtomic(timesFile(), kept));
  serveSetup("echo '[1/2] One'\necho '[2/2] Two'\nexit 3\n");
  runToEnd();
  ASSERT_EQ(a.scr, screenFail);
  EXPECT_EQ(test::readAll(timesFile()), kept);
}

}  // namespace
}  // namespace recomp::app
