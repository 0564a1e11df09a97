// Whole builds under faults with real parts: a loopback server that misbehaves, a disk that
// fills up, setup commands that flood, never end or scatter their processes. Whatever happens,
// a failure is never reported as success, no temporary archive is left, and Cancel ends every
// process of the setup's tree.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "build_run_fixture.h"
#include "port/build_info.h"
#include "port/transfer_text.h"
#include "support/gate.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "sys/disk_space.h"
#include "sys/os/fd_posix.h"

namespace recomp::app {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* manifestJson = R"({
  "title": "Fixture", "repo": "owner/port",
  "game": {"name": "G", "files": ["game.exe"]},
  "setup": {"default": ["sh", "setup.sh", "{game}"]},
  "play": "play-*"
})";

constexpr const char* downloadReason =
    "Could not download owner/port. Check the internet connection and try again.";

// Every name in `dir`, recursively; empty when it does not exist.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().lexically_relative(dir).string());
  }
  return names;
}

// Writes ran.txt, so a test can tell whether the setup ran at all.
constexpr const char* markerSetup = "echo ran > ran.txt\nprintf 'exit 0\\n' > play-x.sh\n";

class BuildFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    a.m = *port::decodeManifest(manifestJson);
    a.st = port::state{tmp.path("root"), tmp.mkdir("game"), ""};
    tmp.write("game/game.exe");
    a.stPath = tmp.path("config/forgeway/port.json");
    a.fetchRetry.waits.clear();  // one attempt, unless a test plans more
  }

  void TearDown() override {
    gate.open();
    a.waitForBuild();
  }

  // The port's archive: setup.sh with `script`, and `more` entries after it.
  std::string archiveOf(const std::string& script, std::vector<recomp::test::ZipEntry> more = {}) {
    more.insert(more.begin(), {"port-main/setup.sh", script, 0100755});
    return recomp::test::zipBytes(tmp.path("scratch.zip"), more, std::string{port::commit});
  }

  // Serves `archive` for the pinned commit under `prefix`, starts the server and points the
  // build at it.
  void serve(const std::string& archive, const std::string& prefix = "") {
    server.routes().Get(prefix + "/owner/port/archive/" + std::string{port::commit} + ".zip",
                        [archive](const httplib::Request&, httplib::Response& res) {
                          res.set_content(archive, "application/zip");
                        });
    start(prefix);
  }

  void start(const std::string& prefix = "") {
    server.start();
    a.archiveBase = server.base() + prefix;
  }

  void runToEnd() { test::runBuildToEnd(a); }
  std::string transcript() { return test::transcriptText(a); }

  std::string diagLog() const {
    return recomp::test::readAll(tmp.path("config/forgeway/launcher.log"));
  }

  // The server sends half the archive and then stalls at the gate until the end of the test.
  void serveHalfThenStall() {
    const std::string archive =
        archiveOf(markerSetup, {{"port-main/big", std::string(1 << 20, 'b')}});
    server.routes().Get(R"(/owner/port/archive/.*)", [this, archive](const httplib::Request&,
                                                                     httplib::Response& res) {
      res.set_content_provider(
          archive.size(), "application/zip",
          [this, archive](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset > 0) {
              gate.hold();
              return false;
            }
            return sink.write(archive.data(), archive.size() / 2);
          });
    });
    start();
  }

  // The build failed before its setup ran, and nothing of it is taken for a success.
  void expectFailureBeforeSetup(const std::string& reason) {
    EXPECT_EQ(a.scr, screenFail);
    EXPECT_EQ(a.reason, reason);
    EXPECT_EQ(a.st.Built, "");
    EXPECT_THAT(transcript(), Not(HasSubstr("> sh")));
    EXPECT_FALSE(std::filesystem::exists(tmp.path("root/port/ran.txt")));
  }

  recomp::test::TempDir tmp;
  recomp::test::EnvOverride home{"HOME", tmp.mkdir("home")};
  recomp::test::EnvOverride config{"XDG_CONFIG_HOME", tmp.mkdir("config")};
  // The temporary archive goes here, where a test can see whether it was left.
  recomp::test::EnvOverride tempFolder{"TMPDIR", tmp.mkdir("tmp")};
  recomp::test::Gate gate;
  recomp::test::LoopbackServer server;
  App a;
};

TEST_F(BuildFaults, ABrokenDownloadIsNamedForWhatFailedAndLeavesNoArchive) {
  std::string payload;
  for (int i = 0; payload.size() < std::size_t{64} * 1024; ++i)
    payload += "line " + std::to_string(i) + "\n";
  const std::string good = archiveOf(markerSetup, {{"port-main/data.txt", payload}});

  // The same archive with every entry stored and one byte of its data flipped.
  const std::string scratch = tmp.write("stored.zip", good);
  {
    int error = 0;
    zip_t* za = zip_open(scratch.c_str(), 0, &error);
    ASSERT_NE(za, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(za), 0);
  }
  std::string badCrc = recomp::test::readAll(scratch);
  const auto at = badCrc.find(payload);
  ASSERT_NE(at, std::string::npos);
  badCrc[at + payload.size() / 2] ^= 0x20;

  const std::string path = "/owner/port/archive/" + std::string{port::commit} + ".zip";
  // Announces the whole length, sends half and closes the connection.
  server.routes().Get("/closes" + path, [good](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(good.size(), "application/zip",
                             [good](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;
                               return sink.write(good.data(), good.size() / 2);
                             });
  });
  server.routes().Get("/truncated" + path, [good](const httplib::Request&, httplib::Response& res) {
    res.set_content(good.substr(0, good.size() / 2), "application/zip");
  });
  server.routes().Get("/crc" + path, [badCrc](const httplib::Request&, httplib::Response& res) {
    res.set_content(badCrc, "application/zip");
  });
  server.routes().Get(R"(/loop/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop/again");
  });
  start();

  const std::string damaged = "The archive of owner/port is damaged (";
  const std::string again = "). Try again to download it afresh.";
  const struct {
    const char* prefix;
    const char* error;  // in the transcript
    std::string reason;
  } cases[] = {
      {"/closes", "Get \"", downloadReason},
      {"/truncated", "zip: ", damaged + "not a zip archive" + again},
      {"/crc", "CRC", damaged + "CRC error" + again},
      {"/loop", "redirect", downloadReason},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    a.archiveBase = server.base() + c.prefix;
    runToEnd();
    expectFailureBeforeSetup(c.reason);
    EXPECT_THAT(transcript(), HasSubstr(c.error));
    EXPECT_THAT(recomp::test::readAll(a.logPath), HasSubstr("\n== exit code -1 after "));
    EXPECT_THAT(filesIn(tmp.path("tmp")), IsEmpty()) << "the temporary archive was left";
  }
}

// The server sends half the archive and then stalls until the end of the test.
TEST_F(BuildFaults, CancelDuringAStalledDownloadEndsTheBuildWithoutTheServer) {
  serveHalfThenStall();
  a.build();
  gate.awaitReached();
  a.cancel();
  EXPECT_EQ(a.scr, screenStart);
  a.waitForBuild();  // while the server still holds the connection
  a.runLater();
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_EQ(a.msg, "Stopped. Build again to carry on: finished steps are kept.");
  EXPECT_EQ(a.st.Built, "");
  EXPECT_THAT(filesIn(tmp.path("tmp")), IsEmpty()) << "the temporary archive was left";
  EXPECT_THAT(filesIn(tmp.path("root/port")), IsEmpty());
  EXPECT_THAT(transcript(), Not(HasSubstr("> sh")));
  EXPECT_THAT(diagLog(), HasSubstr("setup exit -2: "));
}

// Closing the window while the archive downloads: the program is about to end, so the task is
// waited for here, and it removes its temporary archive before the program goes.
TEST_F(BuildFaults, ClosingTheWindowDuringADownloadLeavesNoArchive) {
  serveHalfThenStall();
  a.build();
  gate.awaitReached();
  // The first half of the archive is on its way to the temporary file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (filesIn(tmp.path("tmp")).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_THAT(filesIn(tmp.path("tmp")), Not(IsEmpty()));
  a.stopBuildForExit();
  EXPECT_THAT(filesIn(tmp.path("tmp")), IsEmpty()) << "the temporary archive was left";
  EXPECT_THAT(filesIn(tmp.path("root/port")), IsEmpty());
}

// A tmpfs of a few pages, mounted for the test and detached again at its end.
class TinyDisk {
 public:
  explicit TinyDisk(std::string path, std::size_t bytes) : path_(std::move(path)) {
    std::filesystem::create_directories(path_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("recomp-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~TinyDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  std::string path(std::string_view relative) const { return path_ + "/" + std::string{relative}; }

  // Takes every byte that is left.
  void fill() const {
    const sys::Fd f{::open(path("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)};
    const std::string block(4096, 'f');
    while (::write(f.get(), block.data(), block.size()) > 0) {
    }
    while (::write(f.get(), "f", 1) > 0) {
    }
  }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

// The build root and the state file on one small disk. Too small for the archive's files, or
// full before the build starts: the build stops before it writes anything, with the space
// sentence. When the drive claims room that it does not have, writing it fails with the
// system's words.
TEST_F(BuildFaults, AFullDiskIsNamedAndTheStateFileStaysWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting the small disk needs root";
  const TinyDisk disk{tmp.path("disk"), std::size_t{256} * 1024};
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();

  // Zeros pack into a small archive that unpacks into far more than the disk holds.
  serve(archiveOf(markerSetup, {{"port-main/big.bin", std::string(4 << 20, '\0')}}));
  a.st.Root = disk.path("root");
  a.stPath = disk.path("forgeway/port.json");
  runToEnd();
  const auto free = sys::diskSpace(disk.path(""))->free;
  expectFailureBeforeSetup("Not enough free space on " + tmp.path("disk") +
                           " for owner/port: 4.2 MB needed, " + port::formatSize(free) + " free.");
  EXPECT_THAT(filesIn(disk.path("root/port")), IsEmpty());
  EXPECT_THAT(filesIn(tmp.path("tmp")), IsEmpty()) << "the temporary archive was left";
  EXPECT_EQ(recomp::test::readAll(a.stPath), encodeState(a.st));  // as the build saved it

  // The drive says it has room: unpacking fills it.
  a.diskSpace = [](std::string_view) -> Result<sys::DiskSpace> {
    return sys::DiskSpace{.drive = "/", .free = ~std::uint64_t{0}};
  };
  runToEnd();
  expectFailureBeforeSetup("Could not write to " + disk.path("root/port") +
                           ": No space left on device.");
  a.diskSpace = sys::diskSpace;

  // Full before the build starts, with the temporary folder on it too: the state cannot be
  // saved, so the file keeps the last saved state, byte for byte.
  std::filesystem::remove_all(disk.path("root"));
  const std::string saved = recomp::test::readAll(a.stPath);
  const recomp::test::EnvOverride tempOnDisk{"TMPDIR", disk.path("")};
  tmp.write("other game/game.exe");
  a.st.Game = tmp.path("other game");  // chosen since the last save: in memory only
  disk.fill();
  runToEnd();
  EXPECT_EQ(a.scr, screenFail);
  EXPECT_THAT(a.reason, ::testing::StartsWith("Not enough free space on " + tmp.path("disk") +
                                              " for owner/port: "));
  EXPECT_THAT(a.reason, HasSubstr("needed, 0 bytes free."));
  EXPECT_EQ(recomp::test::readAll(a.stPath), saved);
  EXPECT_THAT(filesIn(disk.path("forgeway")), ::testing::ElementsAre("port.json"));
  for (const auto& name : filesIn(disk.path(""))) {
    EXPECT_FALSE(name.starts_with("recomp-")) << "the temporary archive was left: " << name;
  }
}

// A build root on a read-only disk: the reason names the folder and the system's words.
TEST_F(BuildFaults, AReadOnlyBuildRootIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting the small disk needs root";
  const TinyDisk disk{tmp.path("disk"), std::size_t{256} * 1024};
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
  std::filesystem::create_directories(disk.path("root"));
  ASSERT_EQ(::mount(nullptr, disk.path("").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  serve(archiveOf(markerSetup));
  a.st.Root = disk.path("root");
  runToEnd();
  expectFailureBeforeSetup("Could not write to " + disk.path("root/port") +
                           ": Read-only file system.");
}

// With the kept archive in the cache and the build root on a full disk: the space sentence,
// nothing downloaded, and the kept archive still there for the next build.
TEST_F(BuildFaults, AFullBuildDiskKeepsTheKeptArchive) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting the small disk needs root";
  const TinyDisk disk{tmp.path("disk"), std::size_t{256} * 1024};
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
  server.recordRequests();
  serve(archiveOf(markerSetup));
  a.keepDir = tmp.path("cache/forgeway/archives");
  runToEnd();
  ASSERT_EQ(a.scr, screenDone) << a.reason;
  const std::string kept = a.keepDir + "/owner%2Fport-" + std::string{port::commit} + ".zip";
  const std::string bytes = recomp::test::readAll(kept);
  ASSERT_FALSE(bytes.empty());

  disk.fill();
  a.st.Root = disk.path("root");
  runToEnd();
  EXPECT_EQ(a.scr, screenFail);
  EXPECT_THAT(a.reason, ::testing::StartsWith("Not enough free space on " + tmp.path("disk") +
                                              " for owner/port: "));
  EXPECT_EQ(recomp::test::readAll(kept), bytes);
  EXPECT_EQ(server.requests().size(), 1u);
}

// A per-build log on a disk that fills while the setup runs: the outcome stays the setup's,
// and the result screen and the diagnostic log say that the log stops short.
TEST_F(BuildFaults, ALogThatCannotBeWrittenToItsEndIsSaid) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting the small disk needs root";
  const TinyDisk disk{tmp.path("disk"), std::size_t{256} * 1024};
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
  // The disk fills once: the second build finds the marker.
  serve(
      archiveOf("printf 'exit 0\\n' > play-x.sh\n"
                "if [ ! -e filled-once ]; then : > filled-once\n"
                "  head -c 1M /dev/zero > filler 2>/dev/null; fi\n"
                "i=0; while [ $i -lt 2000 ]; do echo \"line $i of the output\"; i=$((i+1)); done\n"
                "exit 0\n"));
  a.st.Root = disk.path("root");
  runToEnd();
  EXPECT_EQ(a.scr, screenDone) << a.reason;
  EXPECT_THAT(a.logTrouble,
              ::testing::StartsWith("The build's log could not be written to its end: write " +
                                    a.logPath + ": No space left on device"));
  EXPECT_THAT(diagLog(), HasSubstr("per-build log " + a.logPath + " stops short: write "));
  EXPECT_THAT(diagLog(), HasSubstr("setup exit 0: "));

  // The next build's log is whole again.
  std::filesystem::remove(disk.path("root/port/filler"));
  runToEnd();
  EXPECT_EQ(a.scr, screenDone) << a.reason;
  EXPECT_EQ(a.logTrouble, "");
}

// Output far beyond what the transcript keeps: the transcript holds its 5000 newest lines and
// nothing more, and the output is read to its end.
TEST_F(BuildFaults, AFloodOfOutputKeepsTheTranscriptBounded) {
  constexpr long long floodBytes = 1LL << 30;
  const std::string line(127, 'x');  // 128 bytes with the line end: whole lines only
  serve(archiveOf("yes " + line + " | head -c " + std::to_string(floodBytes) +
                  "\necho flood over\nexit 3\n"));
  tmp.write("root/logs", "a file where the log folder would be");  // no 1 GB build log
  runToEnd();
  EXPECT_EQ(a.scr, screenFail);
  EXPECT_EQ(a.reason, "The setup ended with exit code 3.");
  std::lock_guard lock{a.mu};
  ASSERT_EQ(a.transcript.lines.size(), port::Transcript::maxLines);
  std::size_t bytes = 0;
  for (const auto& l : a.transcript.lines)
    bytes += l.size();
  // Every kept line is one line of the flood (or a piece of one, where a block boundary cut a
  // CR LF pair), plus the last lines.
  EXPECT_LE(bytes, port::Transcript::maxLines * line.size());
  EXPECT_EQ(a.transcript.lines[a.transcript.lines.size() - 2], "flood over");
  EXPECT_EQ(a.transcript.lines.back(), "");
}

// Process ids announced by the setup as "tree <pid>" lines.
std::vector<pid_t> announcedTree(const std::string& text) {
  std::vector<pid_t> pids;
  std::istringstream in{text};
  for (std::string l; std::getline(in, l);) {
    if (l.starts_with("tree ")) pids.push_back(std::stoi(l.substr(5)));
  }
  return pids;
}

// A handle on a live process that stays valid after it ends (glibc 2.36 declares pidfd_open
// without C linkage, so the system call is made directly).
sys::Fd watch(pid_t pid) {
  return sys::Fd{static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};
}

// Whether `process` ends: its pidfd becomes readable when it exits. The bound only turns a
// survivor into a failure instead of a hang.
bool ends(const sys::Fd& process) {
  pollfd p{process.get(), POLLIN, 0};
  return ::poll(&p, 1, 30'000) == 1;
}

// A setup that never ends, with descendants in process groups and sessions of their own.
TEST_F(BuildFaults, CancelEndsEveryProcessOfASetupThatNeverEnds) {
  serve(archiveOf(
      // A session of its own (setsid does not fork here: the job is no group leader).
      "setsid sh -c 'echo \"tree $$\"; exec sleep 1000' &\n"
      // A grandchild in a session of its own, below a child that stays.
      "sh -c 'setsid sh -c \"echo tree \\$\\$; exec sleep 1000\" & echo \"tree $$\"; wait' &\n"
      // A daemon: a session of its own whose parent has exited before its pid is named.
      "daemon=$(perl -MPOSIX -e '$| = 1; if (my $p = fork) { print $p; exit }"
      " POSIX::setsid(); open STDOUT, \">/dev/null\"; sleep 1000')\n"
      "echo \"tree $daemon\"\n"
      // A process group of its own.
      "set -m\n"
      "sleep 1000 & echo \"tree $!\"\n"
      "echo \"tree $$\"\n"
      "while :; do sleep 1000; done\n"));
  a.build();
  // The background processes announce themselves in any order; the bound only turns a hang
  // into a failure.
  std::vector<pid_t> tree;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (tree.size() < 6 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    tree = announcedTree(transcript());
  }
  ASSERT_EQ(tree.size(), 6u) << transcript();
  std::vector<sys::Fd> processes;
  for (pid_t p : tree) {
    processes.push_back(watch(p));
    ASSERT_TRUE(processes.back()) << "process " << p << " is gone before Cancel";
  }

  a.cancel();
  EXPECT_EQ(a.scr, screenStart);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    EXPECT_TRUE(ends(processes[i])) << "process " << tree[i] << " survived";
  }
  a.waitForBuild();
  a.runLater();
  EXPECT_EQ(a.scr, screenStart);
  EXPECT_THAT(diagLog(), HasSubstr("setup exit -2: "));
}

}  // namespace
}  // namespace recomp::app
