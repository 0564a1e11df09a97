// Fetching source archives from a real HTTP server on the loopback interface. After every
// outcome the temporary folder that the request names must be empty again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "net/archive.h"
#include "net/archive_support.h"
#include "support/gate.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "sys/file.h"
#include "sys/fs.h"

namespace recomp::net {
namespace {

using test::readAll;
using test::TempDir;
using test::tree;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Drives fetch() against a loopback HTTP server and checks what reaches the destination, what
// stays in the temporary and keep folders, which requests were made and whose fault an error
// names. The base fixture builds one small source archive and a default request; routes are
// registered before the server starts, and the request is adjusted before fetch runs. One derived
// fixture answers successive attempts from a script, for retries and resumed downloads; another
// adds a keep folder, for reuse between fetches. Handlers run on the server's threads, so they
// share state with the test through gates, atomics and a mutex.
constexpr const char* commit = "0123456789abcdef0123456789abcdef01234567";
// What fetch appends to the archive base: the repository, "archive", then the ref with ".zip". The
// commit is spelled out a second time here, so the two literals must change together.
constexpr const char* archivePath =
    "/owner/name/archive/0123456789abcdef0123456789abcdef01234567.zip";

// googletest builds a new fixture object for each test, so the folder, the archive, the cancel
// flag and the server start afresh. Within a test that loops over cases they carry over and have
// to be reset by hand.
class Fetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The entries sit in one top folder that the destination does not get: "name-0123/src/main.c"
    // arrives as "src/main.c". The commit goes into the archive because fetch refuses one that
    // names another commit.
    archive = test::zipBytes(tmp.path("scratch.zip"),
                             {{"name-0123/", "", 040755},
                              {"name-0123/setup.sh", "echo hi\n", 0100755},
                              {"name-0123/src/main.c", "int main(void) { return 0; }\n"}},
                             commit);
    // A fatal failure in SetUp makes googletest skip the test's body, so no test runs on an empty
    // archive.
    ASSERT_FALSE(archive.empty());
    server.recordRequests();
  }

  void TearDown() override {
    // The gates open before the stop, so that no handler is still held at one while the server
    // shuts down.
    for (test::Gate& g : gates)
      g.open();
    server.stop();
    // Runs after the tests of the derived fixtures too, as neither replaces TearDown. It comes
    // after the stop, when the fetches and their handlers are done.
    EXPECT_THAT(tree(tempDir), IsEmpty()) << "a temporary file was left";
  }

  // The handler keeps its own copy of the bytes, so a caller may pass a temporary. httplib reads
  // the path as a regular expression, which is why other routes can end in ".*"; the dot in ".zip"
  // matches any character.
  void serve(const std::string& path, const std::string& bytes) {
    server.routes().Get(path, [bytes](const httplib::Request&, httplib::Response& res) {
      res.set_content(bytes, "application/zip");
    });
  }

  // Tried once, unless a test plans retries.
  FetchRequest request() const {
    // The base address is that of the running server, so the tests build their requests after
    // server.start(). The number of attempts is the number of waits plus one: none here gives one
    // attempt, three give four.
    return {.archiveBase = server.base(),
            .repo = "owner/name",
            .ref = commit,
            .dest = dest,
            .tempDir = tempDir,
            .cancel = &cancel,
            .retry = {.waits = {}}};
  }

  // Declared first because the initialisers of the paths below, and of those in the derived
  // fixtures, call it.
  TempDir tmp;
  // A path and no folder yet: unlike mkdir(), path() creates nothing. Tests that need something at
  // the destination beforehand make it themselves.
  std::string dest = tmp.path("dest");
  std::string tempDir = tmp.mkdir("tmp");
  std::string archive;
  // Requests hold a pointer to this flag, and tests set it from other threads or from callbacks
  // while fetch runs. It stays set after a cancel, so a loop over cases puts it back to false
  // before the next fetch.
  std::atomic<bool> cancel{false};
  // A handler that stalls waits here until TearDown opens the gates. Where a test waits for a
  // stall to be reached, that stall has a gate to itself, so one case's stall is not taken for
  // another's.
  test::Gate gates[3];
  test::LoopbackServer server;  // last: stopped before what its handlers use goes away
};

TEST_F(Fetch, DownloadsAndUnpacks) {
  serve(archivePath, archive);
  server.start();
  const auto s = fetch(request());
  ASSERT_TRUE(s) << s.error().message();
  // The complete list of requests: one for the archive itself, with no query before it and no
  // repeat after it.
  EXPECT_THAT(server.requests(), ElementsAre(archivePath));
  EXPECT_THAT(tree(dest), ElementsAre("setup.sh", "src/", "src/main.c"));
  EXPECT_EQ(readAll(dest + "/src/main.c"), "int main(void) { return 0; }\n");
}

// A folder named .git in the destination makes fetch succeed without a request. The archive is
// served all the same, so a download made by mistake would show up in both the request list and
// the tree.
TEST_F(Fetch, WorkingCopyIsLeftAlone) {
  serve(archivePath, archive);
  server.start();
  tmp.mkdir("dest/.git");
  const auto s = fetch(request());
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(server.requests(), IsEmpty());
  EXPECT_THAT(tree(dest), ElementsAre(".git/"));
}

// The counterpart with .git as a plain file: it does not count as a working copy, so the archive
// is downloaded and unpacked beside it, and the file itself stays.
TEST_F(Fetch, GitFileIsNoWorkingCopy) {
  serve(archivePath, archive);
  server.start();
  tmp.write("dest/.git", "gitdir: elsewhere\n");
  const auto s = fetch(request());
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(server.requests(), SizeIs(1));
  EXPECT_THAT(tree(dest), ElementsAre(".git", "setup.sh", "src/", "src/main.c"));
}

TEST_F(Fetch, StatusOtherThan200IsAnError) {
  const struct {
    int status;
    // The code and the reason phrase as they end the error message, compared in full below.
    std::string text;
  } cases[] = {
      {404, "404 Not Found"},  {500, "500 Internal Server Error"},
      {403, "403 Forbidden"},  {503, "503 Service Unavailable"},
      {204, "204 No Content"},
  };
  // The wanted status travels in the base address: for "/status/404/owner/name/..." the first
  // group is "404". One route can therefore play all the cases.
  server.routes().Get(R"(/status/(\d+)/.*)",
                      [](const httplib::Request& req, httplib::Response& res) {
                        res.status = std::stoi(req.matches[1]);
                        // HTTP allows no body with a 204. The case matters because 204 is a
                        // success code and must still be refused, having brought no archive.
                        if (res.status != 204) res.set_content("an error page", "text/html");
                      });
  server.start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto r = request();
    r.archiveBase = server.base() + "/status/" + std::to_string(c.status);
    const auto s = fetch(r);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), "downloading owner/name: " + c.text);
    EXPECT_THAT(tree(dest), IsEmpty());
    // Checked here as well as in TearDown, so that a leftover is reported under the case that made
    // it.
    EXPECT_THAT(tree(tempDir), IsEmpty());
  }
}

TEST_F(Fetch, FollowsRedirects) {
  for (int status : {301, 302, 303, 307, 308}) {
    // The status is captured by value, because the handler runs long after this loop's variable is
    // gone.
    server.routes().Get("/moved/" + std::to_string(status) + "/.*",
                        [status](const httplib::Request&, httplib::Response& res) {
                          // The target has neither the repository nor the commit in its path, so
                          // the fetch has to follow the address as given and not build its own.
                          res.set_redirect("/codeload/x.zip", status);
                        });
  }
  serve("/codeload/x.zip", archive);
  server.start();
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    auto r = request();
    r.archiveBase = server.base() + "/moved/" + std::to_string(status);
    const auto s = fetch(r);
    ASSERT_TRUE(s) << s.error().message();
    // The destination is not cleared between rounds, so from the second status on the archive is
    // unpacked over the files of the round before and must give the same tree.
    EXPECT_THAT(tree(dest), ElementsAre("setup.sh", "src/", "src/main.c"));
  }
  // Two requests for each of the five statuses: the one that is redirected and the one that brings
  // the archive.
  EXPECT_THAT(server.requests(), SizeIs(10));
}

// The loop runs over two addresses, so a check for a redirect to the same address would not end
// it; the limit on their number does.
TEST_F(Fetch, RedirectLoopEndsWithAnError) {
  server.routes().Get("/loop/a", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop/b");
  });
  server.routes().Get("/loop/b", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop/a");
  });
  server.routes().Get(archivePath, [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop/a");
  });
  server.start();
  const auto s = fetch(request());
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), HasSubstr("redirect"));
  // The archive's own path, then /loop/a and /loop/b five times each in turn. The eleventh answer
  // is a redirect as well and is not followed.
  EXPECT_THAT(server.requests(), SizeIs(11)) << "the first request and ten redirects";
  EXPECT_THAT(tree(dest), IsEmpty());
}

TEST_F(Fetch, BodyCutOffIsAnError) {
  // The zeros after the archive's end are there for size alone. Both routes break off at half of
  // this, so the client has already taken in data when the connection ends.
  const std::string whole =
      archive + std::string(std::size_t{256} * 1024, '\0');  // more than one read
  // Announces the whole length and sends half.
  server.routes().Get("/sized/.*", [whole](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(whole.size(), "application/zip",
                             [whole](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The offset is what has been sent so far. The first call, at 0,
                               // writes half; the next comes with the offset at half, and
                               // returning false makes httplib drop the connection with the
                               // announced length unmet.
                               if (offset >= whole.size() / 2) return false;
                               return sink.write(whole.data(), whole.size() / 2);
                             });
  });
  // Chunks without the last, empty one.
  server.routes().Get("/chunked/.*", [whole](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/zip",
                                     [whole](std::size_t offset, httplib::DataSink& sink) {
                                       // Here no length is announced, so the missing final chunk
                                       // is the one sign that the body is incomplete. A client
                                       // that took the closed connection for the end would pass
                                       // half an archive on.
                                       if (offset > 0) return false;
                                       return sink.write(whole.data(), whole.size() / 2);
                                     });
  });
  server.start();
  for (const char* kind : {"sized", "chunked"}) {
    SCOPED_TRACE(kind);
    auto r = request();
    r.archiveBase = server.base() + "/" + kind;
    const auto s = fetch(r);
    ASSERT_FALSE(s);
    // A broken transfer is reported with the address that was asked for, unlike a refused status,
    // whose message starts with "downloading owner/name".
    EXPECT_THAT(s.error().message(), StartsWith("Get \"" + r.archiveBase));
    EXPECT_THAT(tree(dest), IsEmpty());
    EXPECT_THAT(tree(tempDir), IsEmpty());
  }
}

TEST_F(Fetch, BodyThatIsNoArchiveIsTheReadersError) {
  // Both bodies come with status 200 and arrive complete, so nothing is wrong as far as HTTP goes.
  // The archive reader has to turn them down, the empty one included.
  serve(archivePath, "<html>a sign-in page</html>");
  serve("/empty/owner/name/archive/" + std::string{commit} + ".zip", "");
  server.start();
  for (const std::string& base : {server.base(), server.base() + "/empty"}) {
    SCOPED_TRACE(base);
    auto r = request();
    r.archiveBase = base;
    const auto s = fetch(r);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().message(), StartsWith("zip: "));
    EXPECT_THAT(tree(dest), IsEmpty());
    EXPECT_THAT(tree(tempDir), IsEmpty());
  }
}

TEST_F(Fetch, ArchiveThatFailsItsChecksWritesNothing) {
  // The harmless entry comes first on purpose: if names were checked one at a time while
  // unpacking, ok.txt would already be in the destination when the bad name turned up.
  const std::string escaping = test::zipBytes(
      tmp.path("bad.zip"), {{"name-0123/ok.txt", "ok"}, {"name-0123/../../evil", "x"}}, commit);
  // A well-formed archive whose names are all in order; it differs from what was asked for in the
  // commit it carries.
  const std::string other = test::zipBytes(tmp.path("other.zip"), {{"name-0123/ok.txt", "ok"}},
                                           "fedcba9876543210fedcba9876543210fedcba98");
  serve("/escaping/owner/name/archive/" + std::string{commit} + ".zip", escaping);
  serve("/other/owner/name/archive/" + std::string{commit} + ".zip", other);
  server.start();
  const struct {
    // A path put after the server's address, so that each archive has its own route while
    // repository and ref stay the same.
    std::string base;
    std::string error;
  } cases[] = {
      {"/escaping", "name-0123/../../evil: a path outside the folder"},
      {"/other", "not the source archive of owner/name at " + std::string{commit}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    auto r = request();
    r.archiveBase = server.base() + c.base;
    const auto s = fetch(r);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), c.error);
    EXPECT_THAT(tree(dest), IsEmpty());
    EXPECT_THAT(tree(tempDir), IsEmpty());
  }
}

TEST_F(Fetch, TemporaryFileThatCannotBeMadeIsTheSystemsError) {
  serve(archivePath, archive);
  server.start();
  auto r = request();
  // path() does not create the folder, so making the download's file in it fails. The error has to
  // name that folder, although the server would have delivered the archive.
  r.tempDir = tmp.path("no-such-folder");
  const auto s = fetch(r);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), StartsWith("open " + r.tempDir));
  // The system's own words: "No such file or directory", "The system cannot find the path…".
  EXPECT_GT(s.error().message().size(), ("open " + r.tempDir).size() + 2);
  EXPECT_THAT(tree(dest), IsEmpty());
}

TEST_F(Fetch, NoServerIsAnError) {
  server.start();
  auto r = request();
  r.archiveBase = server.base();
  // TearDown stops the server once more, so stop() has to bear a second call.
  server.stop();  // its port now refuses connections
  const auto s = fetch(r);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), StartsWith("Get \"" + r.archiveBase));
  EXPECT_THAT(tree(dest), IsEmpty());
}

// The server sends part of the body (or only the headers, or nothing) and then stalls until
// the end of the test; another thread sets the cancel flag once the server got there.
TEST_F(Fetch, CancelEndsAStalledDownload) {
  // Names for the three points at which a download can hang: with half the body received, with the
  // headers alone, and before any answer at all. The client waits in a different place each time.
  test::Gate& midway = gates[0];
  test::Gate& headers = gates[1];
  test::Gate& silent = gates[2];
  server.routes().Get(
      "/midway/.*", [this, &midway](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            archive.size(), "application/zip",
            [this, &midway](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              // The first call sends half the archive. The second, with a nonzero offset, is the
              // stall; false after the gate opens ends the response without the rest.
              if (offset > 0) {
                midway.hold();
                return false;
              }
              return sink.write(archive.data(), archive.size() / 2);
            });
      });
  server.routes().Get(
      "/headers/.*", [this, &headers](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(archive.size(), "application/zip",
                                 [&headers](std::size_t, std::size_t, httplib::DataSink&) {
                                   headers.hold();
                                   return false;
                                 });
      });
  server.routes().Get("/silent/.*", [&silent](const httplib::Request&, httplib::Response& res) {
    // Held before anything is set, so the client has not even a status line. The 503 below goes
    // out once TearDown has opened the gate, when the fetch is long over.
    silent.hold();
    res.status = 503;
  });
  server.start();
  const struct {
    const char* kind;
    test::Gate* gate;
  } cases[] = {{"midway", &midway}, {"headers", &headers}, {"silent", &silent}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The case before left the flag set, which would end this fetch before it reached the server.
    cancel = false;
    auto r = request();
    r.archiveBase = server.base() + "/" + c.kind;
    std::thread canceller([&c, this] {
      // Waits until the handler is at its gate, so the cancel meets a fetch that is already
      // waiting for data and not one that has yet to connect.
      c.gate->awaitReached();
      cancel = true;
    });
    // The gate stays shut until TearDown, so the server does nothing to end this call; it has to
    // return on the flag while the connection is still open.
    const auto s = fetch(r);
    // Joined before the assertion below, which can leave the function: destroying a thread that is
    // still joinable would end the whole program.
    canceller.join();
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().message(), HasSubstr("cancelled"));
    EXPECT_THAT(tree(dest), IsEmpty());
    EXPECT_THAT(tree(tempDir), IsEmpty());
  }
}

TEST_F(Fetch, CancelledBeforeItStartsIsAnError) {
  serve(archivePath, archive);
  server.start();
  // Set before the call, with a good archive ready on the server: the flag has to count from the
  // start, not just while data is awaited.
  cancel = true;
  const auto s = fetch(request());
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), HasSubstr("cancelled"));
  EXPECT_THAT(tree(dest), IsEmpty());
}

// Every failure says whose fault it is, so that the build can name what failed.
TEST_F(Fetch, EachFailureSaysWhoseFaultItIs) {
  serve("/page/owner/name/archive/" + std::string{commit} + ".zip", "<html>a sign-in page</html>");
  serve("/other/owner/name/archive/" + std::string{commit} + ".zip",
        test::zipBytes(tmp.path("other.zip"), {{"name-0123/ok.txt", "ok"}},
                       "fedcba9876543210fedcba9876543210fedcba98"));
  serve("/escaping/owner/name/archive/" + std::string{commit} + ".zip",
        test::zipBytes(tmp.path("bad.zip"), {{"name-0123/../../evil", "x"}}, commit));
  serve(archivePath, archive);
  server.routes().Get("/cut/.*", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(archive.size(), "application/zip",
                             [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;
                               return sink.write(archive.data(), archive.size() / 2);
                             });
  });
  server.start();
  const struct {
    const char* what;
    // An empty base leads to the good archive; in those cases the fault comes from the change
    // alone. "/missing" has no route, so the server library answers it with 404.
    std::string base;
    Fault fault;
    // Adjusts the request just before the fetch. An empty function means no change and converts to
    // false, which the loop tests before calling it.
    std::function<void(FetchRequest&)> change;
  } cases[] = {
      {"a status of 404", "/missing", Fault::network, {}},
      {"a connection cut short", "/cut", Fault::network, {}},
      {"a page instead of an archive", "/page", Fault::source, {}},
      {"another commit's archive", "/other", Fault::source, {}},
      {"a name outside the folder", "/escaping", Fault::source, {}},
      {"no temporary folder", "", Fault::destination,
       [this](FetchRequest& r) { r.tempDir = tmp.path("no-such-folder"); }},
      {"a file where the folder must go", "", Fault::destination,
       [this](FetchRequest& r) { r.dest = tmp.write("a-file", "x"); }},
      {"a cancel", "", Fault::cancelled, [this](FetchRequest&) { cancel = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before the change below, since the last case's change sets the flag.
    cancel = false;
    auto r = request();
    r.archiveBase = server.base() + c.base;
    if (c.change) c.change(r);
    const auto s = fetch(r);
    ASSERT_FALSE(s);
    // The message is printed when the fault is wrong, because the fault alone would not show which
    // step failed.
    EXPECT_EQ(s.error().fault(), c.fault) << s.error().message();
    EXPECT_THAT(tree(tempDir), IsEmpty());
  }
}

// What fetch asks about room, and where it writes, in order.
struct Asked {
  std::string folder;
  std::uint64_t bytes = 0;
  // Lets googletest compare whole vectors of questions, so their order and number are checked
  // along with their contents.
  bool operator==(const Asked&) const = default;
};

// The download's folder is asked for the announced size before the first byte is written, and
// the destination for the unpacked size and what the setup needs before it is unpacked; a
// refusal stops the fetch there with the refusal's own error.
TEST_F(Fetch, TooLittleRoomStopsBeforeAnythingIsWritten) {
  serve(archivePath, archive);
  server.start();
  // The 8 bytes of setup.sh and the 29 of main.c count as one block of 4096 each, 8192 together;
  // the src folder adds nothing.
  const std::uint64_t unpacked = 2 * 4096;  // two files of less than a block each
  const std::uint64_t room = 6'000'000'000;
  // The second question is a single sum, 8192 + 6000000000 = 6000008192 bytes, and not two
  // questions for the same folder.
  const std::vector<Asked> questions{{tempDir, archive.size()}, {dest, unpacked + room}};
  // The index of the question that gets a refusal. At 0 the download is refused and at 1 the
  // unpacking; 2 is past the end, so nothing is refused and the fetch succeeds.
  for (std::size_t refused = 0; refused <= questions.size(); ++refused) {
    SCOPED_TRACE(refused);
    std::filesystem::remove_all(dest);
    std::vector<Asked> asked;
    std::vector<std::string> writing;
    auto r = request();
    r.roomAfter = room;
    r.checkSpace = [&](const std::string& folder, std::uint64_t bytes) -> Status {
      asked.push_back({folder, bytes});
      // The question has just been added, so the size is its index plus one: with refused at 1,
      // the second call finds a size of 2 and fails.
      if (asked.size() == refused + 1) return fail("no room", Fault::destination);
      return {};
    };
    r.onWritingTo = [&](const std::string& folder) { writing.push_back(folder); };
    const auto s = fetch(r);
    // How many questions must have been asked: 1, 2 and 2 for refused at 0, 1 and 2. A question
    // after a refusal would make the list longer than this.
    const std::size_t answered = std::min(refused + 1, questions.size());
    EXPECT_EQ(asked, std::vector(questions.begin(), questions.begin() + answered));
    if (refused < questions.size()) {
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().message(), "no room");
      EXPECT_EQ(s.error().fault(), Fault::destination);
      EXPECT_THAT(tree(dest), IsEmpty());
    } else {
      ASSERT_TRUE(s) << s.error().message();
    }
    // The download's folder is named before its file is made, the destination only once it
    // had room.
    const std::vector<std::string> named =
        refused < 2 ? std::vector<std::string>{tempDir} : std::vector<std::string>{tempDir, dest};
    // With refused at 0 the temporary folder is named although it had no room; with refused at 1
    // the destination is missing from the list because its question failed.
    EXPECT_EQ(writing, named);
  }
}

// Downloads over a bad connection: the server answers each attempt as the case says, and the
// fetch ends in a whole, checked archive or in the right error.
class RetriedFetch : public Fetch {
 protected:
  using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;
  using ms = std::chrono::milliseconds;
  // The unit of the planned waits. Expected waits are written as multiples of it, and the cap on
  // Retry-After lies between the second and the third.
  static constexpr ms planned{10};

  void SetUp() override {
    // Run first because it builds the archive that the answers send. They read it through the
    // fixture when a request comes in.
    Fetch::SetUp();
    server.routes().Get(archivePath, [this](const httplib::Request& req, httplib::Response& res) {
      Answer answer;
      {
        // The lock covers choosing the answer and noting the request, not answering. An answer may
        // stall at a gate until the end of the test, and holding the mutex that long would block
        // the next attempt and the test's own reads.
        std::lock_guard lock{mu};
        const std::size_t n = served++;
        // With two answers, the requests get answers 0, 1, 1 and so on. The list must not be
        // empty, or the size minus one would wrap around.
        answer = answers[std::min(n, answers.size() - 1)];
        // A header that is missing reads as an empty string, so a request for the whole archive is
        // noted as "|".
        asked.push_back(req.get_header_value("Range") + "|" + req.get_header_value("If-Range"));
      }
      answer(req, res);
    });
    // Started here and not in the tests, which have no routes of their own to add: they change
    // what the one route answers through answerWith.
    server.start();
  }

  // From now on the nth request is answered by `next[n]`, and every one after the last by it.
  void answerWith(std::vector<Answer> next) {
    // Clears the records together with the script, so the counts of a case start from zero. Call
    // it between fetches: the waits and the destination are not covered by the lock. The cancel
    // flag is left as it is.
    std::lock_guard lock{mu};
    answers = std::move(next);
    served = 0;
    asked.clear();
    bytesOut = 0;
    waits.clear();
    std::filesystem::remove_all(dest);
  }

  // The whole archive; or `share` of it, then the connection dropped or stalled until the end
  // of the test. Counts the archive's bytes that went out.
  Answer whole() {
    return [this](const httplib::Request&, httplib::Response& res) {
      // Adds what the handler means to send, not what the client took; whoever compares the sum
      // relies on the body being sent in full.
      bytesOut += archive.size();
      res.set_content(archive, "application/zip");
    };
  }
  // All of it to any request, a ranged one too (chunked, which the server library does not
  // cut into the asked-for range).
  Answer wholeWhatever() {
    return [this](const httplib::Request&, httplib::Response& res) {
      bytesOut += archive.size();
      res.status = 200;
      res.set_chunked_content_provider("application/zip",
                                       [this](std::size_t offset, httplib::DataSink& sink) {
                                         // The whole archive goes out as one chunk in the first
                                         // call, and done() sends the closing empty chunk, without
                                         // which the client would take the body for cut off.
                                         if (offset == 0)
                                           sink.write(archive.data(), archive.size());
                                         sink.done();
                                         return true;
                                       });
    };
  }
  // What a server that takes ranges says about its copy: `validator` as an ETag (quoted) or a
  // Last-Modified date, or nothing.
  static void describe(httplib::Response& res, const std::string& validator) {
    res.set_header("Accept-Ranges", "bytes");
    // An ETag is recognised by its opening quote: "v1" in quotes becomes an ETag, a date becomes
    // Last-Modified. An empty validator leaves just Accept-Ranges.
    if (validator.starts_with('"')) res.set_header("ETag", validator);
    if (!validator.empty() && !validator.starts_with('"'))
      res.set_header("Last-Modified", validator);
  }
  // The rest from the asked-for byte when If-Range names `validator`, else all of it.
  Answer ranges(std::string validator) {
    return [this, validator](const httplib::Request& req, httplib::Response& res) {
      describe(res, validator);
      // If-Range asks for the rest only if the copy is still the same one. If it names another
      // validator, the answer is the complete archive with status 200, and the client has to drop
      // what it has.
      if (!req.has_header("Range") || req.get_header_value("If-Range") != validator) {
        wholeWhatever()(req, res);
        return;
      }
      const std::string range = req.get_header_value("Range");  // "bytes=<from>-"
      // For "bytes=250-" the text after the equals sign is "250-", and stoul stops at the dash,
      // giving 250.
      const std::size_t from = std::stoul(range.substr(range.find('=') + 1));
      bytesOut += archive.size() - from;
      res.status = 206;  // the server library cuts the range out of the content
      res.set_content(archive, "application/zip");
    };
  }
  // A stall holds at gates[gate].
  Answer part(double share, bool stall, std::string validator = "", std::size_t gate = 0) {
    return [this, share, stall, validator, gate](const httplib::Request&, httplib::Response& res) {
      if (!validator.empty()) describe(res, validator);
      res.status = 200;
      // Rounded down. For a share of 0.5 this equals the integer half that the tests use: 501
      // bytes give 250 either way.
      const auto cut = static_cast<std::size_t>(static_cast<double>(archive.size()) * share);
      res.set_content_provider(
          archive.size(), "application/zip",
          [this, cut, stall, gate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // Reached on the second call, after the part has gone out. The share must leave at
            // least one byte to send, or the first call would end here already.
            if (offset >= cut) {
              if (stall) gates[gate].hold();
              return false;
            }
            bytesOut += cut;
            return sink.write(archive.data(), cut);
          });
    };
  }
  static Answer status(int code, std::string retryAfter = "") {
    return [code, retryAfter](const httplib::Request&, httplib::Response& res) {
      res.status = code;
      // Without a value the header is left out, so the planned wait applies; "0" is a value of its
      // own and asks for no wait.
      if (!retryAfter.empty()) res.set_header("Retry-After", retryAfter);
    };
  }

  // Waits of 10, 20 and 40 ms, Retry-After capped at 30 ms, a stall after 200 ms.
  FetchRequest retrying() {
    auto r = request();
    // Three waits allow four attempts. The stall limit is far longer than a loopback server needs
    // to answer, yet short enough for a test to wait for.
    r.retry = {.waits = {planned, 2 * planned, 4 * planned},
               .retryAfterCap = ms{30},
               .stallAfter = ms{200}};
    r.onRetry = [this](const RetryWait& w) {
      EXPECT_EQ(w.attempts, 4u);
      EXPECT_NE(w.cause, nullptr);
      // Told as the wait begins, then each second: these waits are told once.
      waits.push_back(w.wait);
      // The attempt that the wait leads to: after the first wait is noted the size is 1, and the
      // next attempt is number 2 of 4.
      EXPECT_EQ(w.attempt, waits.size() + 1);
    };
    return r;
  }

  std::size_t requestsServed() {
    // The server's threads write the counter under this lock while the test's thread reads it
    // here.
    std::lock_guard lock{mu};
    return served;
  }

  std::vector<std::string> rangesAsked() {
    std::lock_guard lock{mu};
    // Returns a copy made under the lock, so the caller can compare it while the server goes on
    // running.
    return asked;
  }

  // The members from here on are destroyed before the base fixture's server. What keeps handlers
  // from using them too late is the stop in TearDown, which runs before any member goes.
  std::mutex mu;
  // Until a test says otherwise, requests get the whole archive. The stored function keeps a
  // pointer to the fixture and reads the archive when it is called, so it can be made before SetUp
  // fills it.
  std::vector<Answer> answers{whole()};
  std::size_t served = 0;          // guarded by mu
  std::vector<std::string> asked;  // each request's "Range|If-Range", guarded by mu
  std::atomic<std::size_t> bytesOut{0};
  std::vector<ms> waits;
};

TEST_F(RetriedFetch, ADroppedOrStalledDownloadIsTriedAgainFromTheStart) {
  const struct {
    const char* what;
    double share;
    bool stall;
  } cases[] = {{"dropped at 50 %", 0.5, false}, {"stalled at 30 %", 0.3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The partial answer carries no validator and no Accept-Ranges, so there is nothing to resume
    // by and the second attempt must fetch the whole again. In the stalled case the first handler
    // is still held while another thread serves that attempt.
    answerWith({part(c.share, c.stall), whole()});
    const auto s = fetch(retrying());
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(requestsServed(), 2u);
    EXPECT_EQ(s->size, archive.size());
    const auto cut = static_cast<std::size_t>(static_cast<double>(archive.size()) * c.share);
    // What the first attempt got is paid for twice: a 1000-byte archive stalled at 30 % costs 300
    // + 1000 = 1300 bytes. The cut is worked out as in part(), so the rounding agrees.
    EXPECT_EQ(bytesOut, cut + archive.size());
    EXPECT_EQ(waits, std::vector<ms>{planned});
    EXPECT_EQ(readAll(dest + "/src/main.c"), "int main(void) { return 0; }\n");
  }
}

// What the server says decides whether another attempt is made, and after how long.
TEST_F(RetriedFetch, StatusesAndRetryAfterDecideTheWaits) {
  // An archive whose structure is intact and whose data is not, made in a lambda so that the steps
  // leave just the bytes behind.
  const std::string crcDamaged = [this] {
    std::string payload;
    for (int i = 0; payload.size() < 8192; ++i)
      payload += "line " + std::to_string(i) + "\n";
    const std::string path = tmp.path("damaged.zip");
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a lambda that returns
    // a string does not allow.
    EXPECT_TRUE(test::writeZip(path, {{"name-0123/setup.sh", payload}}, commit));
    // The payload has to stand in the file as it is, uncompressed, for the search below to find
    // it.
    EXPECT_TRUE(test::storeEntries(path));
    std::string bytes = readAll(path);
    // Flips one bit in the middle of the file's data. Names, sizes and commit stay right, so the
    // damage comes to light in the checksum once the entry is read.
    bytes[bytes.find(payload) + payload.size() / 2] ^= 0x20;
    return bytes;
  }();
  const Answer damaged = [crcDamaged](const httplib::Request&, httplib::Response& res) {
    res.set_content(crcDamaged, "application/zip");
  };
  const struct {
    const char* what;
    std::vector<Answer> answers;
    // The waits fetch must announce, in order. Retry-After in seconds replaces the planned wait,
    // up or down: 7 s becomes the cap of 30 ms, and 0 becomes no wait. A date is not used, and the
    // planned 10 ms stand.
    std::vector<ms> waits;
    std::string error;  // "" when the archive arrives whole
  } cases[] = {
      {"503 asking for 7 s, capped", {status(503, "7"), whole()}, {ms{30}}, ""},
      {"429 asking for none", {status(429, "0"), whole()}, {ms{0}}, ""},
      {"502 without Retry-After", {status(502), whole()}, {planned}, ""},
      {"Retry-After as a date",
       {status(503, "Fri, 01 Jan 2027 00:00:00 GMT"), whole()},
       {planned},
       ""},
      {"always 500: four attempts",
       {status(500)},
       {planned, 2 * planned, 4 * planned},
       "downloading owner/name: 500 Internal Server Error"},
      {"404: one attempt", {status(404)}, {}, "downloading owner/name: 404 Not Found"},
      {"a damaged archive: one attempt", {damaged}, {}, "name-0123/setup.sh: damaged archive: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answerWith(c.answers);
    const auto s = fetch(retrying());
    EXPECT_EQ(waits, c.waits);
    // Each wait leads to one more request: three waits make four requests, and a failure that is
    // not retried leaves one.
    EXPECT_EQ(requestsServed(), c.waits.size() + 1);
    if (c.error.empty()) {
      ASSERT_TRUE(s) << s.error().message();
      EXPECT_EQ(readAll(dest + "/setup.sh"), "echo hi\n");
    } else {
      ASSERT_FALSE(s);
      // The last attempt's own error comes through, not a general one about having given up.
      EXPECT_THAT(s.error().message(), StartsWith(c.error));
    }
  }
}

// A retry asks for the rest where the server takes ranges and names its copy; it starts again
// from the first byte where it does not, or where the copy changed. Either way each byte is
// written once and the archive passes its checks.
TEST_F(RetriedFetch, ADroppedDownloadResumesWhereTheServerAllows) {
  const std::string etag = "\"v1\"";
  const std::string date = "Fri, 01 Jan 2027 00:00:00 GMT";
  const std::size_t half = archive.size() / 2;
  // The log entry of a resumed request up to its validator: for a half of 250 it is "bytes=250-|".
  // The range is open at the end and starts at the first missing byte.
  const std::string resumeFrom = "bytes=" + std::to_string(half) + "-|";
  const struct {
    const char* what;
    Answer first, second;
    std::string secondAsked;  // "Range|If-Range"
    // A resumed download adds up to the archive's size, 250 + 251 for 501 bytes; one that starts
    // again costs the first half on top, 250 + 501.
    std::size_t bytes;        // sent in all
  } cases[] = {
      {"ETag", part(0.5, false, etag), ranges(etag), resumeFrom + etag, archive.size()},
      {"Last-Modified", part(0.5, false, date), ranges(date), resumeFrom + date, archive.size()},
      {"no Accept-Ranges", part(0.5, false), ranges(etag), "|", half + archive.size()},
      {"a 200 to the range", part(0.5, false, etag), wholeWhatever(), resumeFrom + etag,
       half + archive.size()},
      {"the ETag changed", part(0.5, false, etag), ranges("\"v2\""), resumeFrom + etag,
       half + archive.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answerWith({c.first, c.second});
    const auto s = fetch(retrying());
    ASSERT_TRUE(s) << s.error().message();
    // The size reported is that of the whole archive, also when the last attempt brought half of
    // it.
    EXPECT_EQ(s->size, archive.size());
    // The first request has neither header, as there is nothing to resume yet. The second shows
    // whether fetch tried to resume, whatever the server then made of it.
    EXPECT_THAT(rangesAsked(), ElementsAre("|", c.secondAsked));
    EXPECT_EQ(bytesOut, c.bytes);
    EXPECT_EQ(readAll(dest + "/src/main.c"), "int main(void) { return 0; }\n");
  }
}

// A commit's download that did not complete stays in the keep folder with what the server
// called its copy, and the next fetch asks for the rest only; a Cancel removes it, closing the
// program does not, and without a validator there is nothing worth keeping.
TEST_F(RetriedFetch, ThePartOfACommitsDownloadIsResumedByTheNextFetch) {
  const std::string etag = "\"v1\"";
  // The slash between owner and name is written as %2F, so that the repository fits into a single
  // file name.
  const std::string keptName = "owner%2Fname-" + std::string{commit} + ".zip";
  const std::string keepDir = tmp.path("keep");
  const std::size_t half = archive.size() / 2;
  const struct {
    const char* what;
    Answer first;
    // Two flags, because a cancel alone means that the user gave the download up, while a cancel
    // with closing set means that the program ends and the part is worth keeping.
    bool cancel, closing;
    std::size_t gate;
    std::vector<std::string> left;  // in the keep folder after the first fetch
    std::string secondAsked;
    std::size_t bytes;
  } cases[] = {
      {"a dropped connection",
       part(0.5, false, etag),
       false,
       false,
       0,
       {keptName + ".part", keptName + ".validator"},
       "bytes=" + std::to_string(half) + "-|" + etag,
       archive.size()},
      {"the program closing",
       part(0.5, true, etag, 1),
       true,
       true,
       1,
       {keptName + ".part", keptName + ".validator"},
       "bytes=" + std::to_string(half) + "-|" + etag,
       archive.size()},
      {"a Cancel", part(0.5, true, etag, 2), true, false, 2, {}, "|", half + archive.size()},
      {"no validator", part(0.5, false), false, false, 0, {}, "|", half + archive.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing kept by an earlier case may be left, or the first fetch would find a complete
    // archive and request nothing.
    std::filesystem::remove_all(keepDir);
    cancel = false;
    std::atomic<bool> closing{false};
    answerWith({c.first, ranges(etag)});
    // A single attempt, so that the first fetch fails at the break and the resuming falls to the
    // second.
    auto r = request();  // one attempt
    r.keepDir = keepDir;
    r.closing = &closing;
    std::thread stopper;
    if (c.cancel) {
      stopper = std::thread([&] {
        // The gate tells that the server has passed the half on, not that the client has written
        // it; the loop below waits for that.
        gates[c.gate].awaitReached();
        // The half that was sent is in the file before the stop (a bound turns a hang into a
        // failure).
        const std::string partPath = keepDir + "/" + keptName + ".part";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // A file that does not exist yet counts as 0 bytes, so the loop also covers the time
        // before it is made.
        while (sys::fileSize(partPath).value_or(0) < half &&
               std::chrono::steady_clock::now() < deadline) {
          std::this_thread::yield();
        }
        // Set before cancel, since fetch acts on cancel: seeing it while closing was still false,
        // it would take the stop for a user's cancel and remove the part.
        closing = c.closing;
        cancel = true;
      });
    }
    ASSERT_FALSE(fetch(r));
    if (stopper.joinable()) stopper.join();
    EXPECT_EQ(tree(keepDir), c.left);
    if (!c.left.empty()) {
      // The validator is stored as the server wrote it, quotes included, because it goes back word
      // for word in If-Range.
      EXPECT_EQ(readAll(keepDir + "/" + keptName + ".validator"), etag);
    }

    // Only the cancel flag is reset. In the closing case the other flag stays true, and the second
    // fetch has to succeed nonetheless: closing by itself stops nothing.
    cancel = false;
    const auto s = fetch(r);
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(s->size, archive.size());
    EXPECT_THAT(rangesAsked(), ElementsAre("|", c.secondAsked));
    EXPECT_EQ(bytesOut, c.bytes);
    // The finished archive takes the place of the part, and the validator goes with it.
    EXPECT_THAT(tree(keepDir), ElementsAre(keptName));
    EXPECT_EQ(readAll(keepDir + "/" + keptName), archive);
  }
}

// A cancel during a wait ends it at once, however long it was to be.
TEST_F(RetriedFetch, ACancelEndsTheWait) {
  answerWith({status(503)});
  auto r = retrying();
  // One wait of an hour: if the cancel did not end it, the test would hang visibly and not just
  // run a little late.
  r.retry.waits = {std::chrono::hours{1}};
  // Replaces the callback from retrying(), which expects four attempts; with one wait there are
  // two. The flag is set from inside the announcement, as the wait begins.
  r.onRetry = [this](const RetryWait&) { cancel = true; };
  const auto s = fetch(r);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().fault(), Fault::cancelled);
  // No second request: the cancel ends the fetch and does not merely shorten the wait.
  EXPECT_EQ(requestsServed(), 1u);
}

// Archives of commits kept in a folder of their own for the next fetch.
class KeptFetch : public Fetch {
 protected:
  std::string keptName = "owner%2Fname-" + std::string{commit} + ".zip";
  std::string keepDir = tmp.path("keep");
  // Built from the file name above, so it has to stay below it.
  std::string kept = tmp.path("keep/" + keptName);
  std::vector<std::string> origins;  // "kept", "download", "download after: <error>"

  FetchRequest keeping() {
    auto r = request();
    r.keepDir = keepDir;
    r.onOrigin = [this](const ArchiveOrigin& o) {
      // A kept archive is tried first. If it fails a check, a second call follows with the error
      // in dropped, so one fetch can add two entries. The list is not cleared here; tests that
      // loop do it themselves.
      origins.push_back(o.kept      ? "kept"
                        : o.dropped ? "download after: " + o.dropped->message()
                                    : "download");
    };
    return r;
  }
};

TEST_F(KeptFetch, ASecondFetchOfTheCommitRequestsNothing) {
  serve(archivePath, archive);
  server.start();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> downloads;
  std::vector<std::pair<std::size_t, std::size_t>> unpacked;
  auto r = keeping();
  r.onDownload = [&](std::uint64_t received, std::uint64_t total) {
    downloads.emplace_back(received, total);
  };
  r.onUnpack = [&](std::size_t written, std::size_t files) {
    unpacked.emplace_back(written, files);
  };
  const auto first = fetch(r);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_FALSE(first->kept);
  EXPECT_EQ(first->size, archive.size());
  EXPECT_THAT(tree(keepDir), ElementsAre(keptName));
  EXPECT_EQ(readAll(kept), archive);
  ASSERT_THAT(downloads, Not(IsEmpty()));
  // The last report must reach the announced total, so a progress display ends full.
  EXPECT_EQ(downloads.back().first, archive.size());
  EXPECT_EQ(downloads.back().second, archive.size());
  using Count = std::pair<std::size_t, std::size_t>;
  // Reports begin at 0 of 2, before the first file, and go up by one a file. The folder entries
  // are not counted.
  EXPECT_THAT(unpacked, ElementsAre(Count{0, 2}, Count{1, 2}, Count{2, 2}));

  // The unpacked tree goes and the keep folder stays, so the second fetch has to fill the
  // destination from the kept archive.
  std::filesystem::remove_all(dest);
  downloads.clear();
  unpacked.clear();
  const auto second = fetch(r);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_TRUE(second->kept);
  EXPECT_EQ(second->size, archive.size());
  // Nothing was downloaded, so the time spent on it is exactly zero.
  EXPECT_EQ(second->downloading.count(), 0);
  // Still the one request of the first fetch.
  EXPECT_THAT(server.requests(), ElementsAre(archivePath));
  EXPECT_THAT(origins, ElementsAre("download", "kept"));
  EXPECT_THAT(tree(dest), ElementsAre("setup.sh", "src/", "src/main.c"));
  EXPECT_THAT(downloads, IsEmpty());
  EXPECT_THAT(unpacked, SizeIs(3));
}

TEST_F(KeptFetch, ABranchOrTagIsDownloadedEveryTime) {
  for (const char* ref : {"main", "v1.0"}) {
    // The archive names a commit, which is not the text of either ref. For a branch or tag this is
    // no error, as there is no commit to compare with.
    serve("/owner/name/archive/" + std::string{ref} + ".zip", archive);
  }
  server.start();
  for (const char* ref : {"main", "v1.0"}) {
    SCOPED_TRACE(ref);
    auto r = keeping();
    r.ref = ref;
    for (int round = 0; round < 2; ++round) {
      const auto s = fetch(r);
      ASSERT_TRUE(s) << s.error().message();
      EXPECT_FALSE(s->kept);
    }
  }
  // Two refs, two rounds each. A branch or tag can move to another commit, so a copy under its
  // name could be out of date.
  EXPECT_THAT(server.requests(), SizeIs(4));
  EXPECT_THAT(tree(keepDir), IsEmpty());
}

// A kept archive that does not open, names another commit or none, or whose data fails its
// check while it is unpacked, is removed and the commit downloaded again.
TEST_F(KeptFetch, AKeptArchiveThatFailsACheckIsReplaced) {
  serve(archivePath, archive);
  server.start();
  std::string payload;
  for (int i = 0; payload.size() < 8192; ++i)
    payload += "line " + std::to_string(i) + "\n";
  const std::string damagedPath = tmp.path("damaged.zip");
  ASSERT_TRUE(test::writeZip(damagedPath, {{"name-0123/setup.sh", payload}}, commit));
  ASSERT_TRUE(test::storeEntries(damagedPath));
  std::string damaged = readAll(damagedPath);
  // One bit changed inside the stored data, so this archive opens and names the right commit, and
  // fails while it is being unpacked.
  damaged[damaged.find(payload) + payload.size() / 2] ^= 0x20;
  const struct {
    std::string what;
    std::string bytes;
    // How the reason for dropping the archive begins. It is left empty for the damaged data, whose
    // reason is checked for the word CRC after the loop.
    std::string error;
  } cases[] = {
      {"no archive", "partial download", "zip: "},
      {"cut short", archive.substr(0, archive.size() / 2), "zip: "},
      {"another commit",
       test::zipBytes(tmp.path("other.zip"), {{"name-0123/setup.sh", "other"}},
                      "fedcba9876543210fedcba9876543210fedcba98"),
       "not the source archive of owner/name at " + std::string{commit}},
      {"no commit", test::zipBytes(tmp.path("none.zip"), {{"name-0123/setup.sh", "none"}}, ""),
       "not the source archive of owner/name at " + std::string{commit}},
      {"damaged data", damaged, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    origins.clear();
    // Overwrites the good archive that the round before left under the same name.
    tmp.write("keep/" + keptName, c.bytes);
    const auto s = fetch(keeping());
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_FALSE(s->kept);
    // The kept archive is announced before its flaw is found, then the download with the reason.
    // The caller sees both, and the fetch as a whole succeeds.
    ASSERT_THAT(origins, SizeIs(2));
    EXPECT_EQ(origins[0], "kept");
    EXPECT_THAT(origins[1], StartsWith("download after: " + c.error));
    // The bad archives with a setup.sh of their own hold other text in it, so this shows that the
    // file comes from the new download.
    EXPECT_EQ(readAll(dest + "/setup.sh"), "echo hi\n");
    EXPECT_THAT(tree(keepDir), ElementsAre(keptName));
    EXPECT_EQ(readAll(kept), archive);
  }
  EXPECT_THAT(origins.back(), HasSubstr("CRC"));
  // One download a case: the replaced archive is fetched once and not asked for again.
  EXPECT_THAT(server.requests(), SizeIs(std::size(cases)));
}

TEST_F(KeptFetch, TheFolderHoldsOneCommitOfARepository) {
  serve(archivePath, archive);
  server.start();
  // The same repository at another commit. The contents are no archive at all, so the name alone
  // can mark the file as one to remove.
  const std::string older = "owner%2Fname-fedcba9876543210fedcba9876543210fedcba98.zip";
  const std::string otherRepository = "owner%2Fother-fedcba9876543210fedcba9876543210fedcba98.zip";
  tmp.write("keep/" + older, "an older commit's archive");
  tmp.write("keep/" + otherRepository, "another source's archive");
  const auto s = fetch(keeping());
  ASSERT_TRUE(s) << s.error().message();
  // The other repository's file stays although its commit is the same as the removed one's: the
  // part before the commit decides.
  EXPECT_THAT(tree(keepDir), ElementsAre(keptName, otherRepository));
}

// Nothing of a download that did not complete, or that is no archive, stays in the folder.
TEST_F(KeptFetch, AFailedDownloadLeavesNothing) {
  serve("/escaping/owner/name/archive/" + std::string{commit} + ".zip",
        test::zipBytes(tmp.path("bad.zip"), {{"name-0123/../../evil", "x"}}, commit));
  serve("/page/owner/name/archive/" + std::string{commit} + ".zip", "<html>sign in</html>");
  server.routes().Get("/cut/.*", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(archive.size(), "application/zip",
                             [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // Neither broken answer here sends a validator, so the half that
                               // arrived could not be resumed and is not worth keeping.
                               if (offset > 0) return false;
                               return sink.write(archive.data(), archive.size() / 2);
                             });
  });
  server.routes().Get("/stall/.*", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(archive.size(), "application/zip",
                             [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset > 0) {
                                 gates[0].hold();
                                 return false;
                               }
                               return sink.write(archive.data(), archive.size() / 2);
                             });
  });
  server.start();
  for (const char* base : {"/missing", "/escaping", "/page", "/cut", "/stall"}) {
    SCOPED_TRACE(base);
    auto r = keeping();
    r.archiveBase = server.base() + base;
    std::thread canceller;
    // Compared as a string_view, because == on two char pointers would compare addresses and not
    // text.
    if (std::string_view{base} == "/stall") {
      canceller = std::thread([this] {
        gates[0].awaitReached();
        cancel = true;
      });
    }
    const auto s = fetch(r);
    // In the other cases no thread was started, and joining an empty one would throw.
    if (canceller.joinable()) canceller.join();
    EXPECT_FALSE(s);
    EXPECT_THAT(tree(keepDir), IsEmpty());
  }
}

// A keep folder that cannot be made costs the keeping, not the build.
TEST_F(KeptFetch, WithoutAKeepFolderTheDownloadIsUnpackedAllTheSame) {
  serve(archivePath, archive);
  server.start();
  // A file in the folder's place makes creating it fail for any user, where missing permissions
  // would not hold back root.
  tmp.write("keep", "a file where the folder would be");
  const auto s = fetch(keeping());
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(tree(dest), ElementsAre("setup.sh", "src/", "src/main.c"));
  // The file is left as it was: fetch does not clear the way for its folder.
  EXPECT_EQ(readAll(keepDir), "a file where the folder would be");
}

// Only a fault of the kept archive itself removes it; one at the destination or a cancel
// leaves it for the next build, and nothing is downloaded instead.
TEST_F(KeptFetch, AKeptArchiveStaysWhenTheFaultIsNotItsOwn) {
  serve(archivePath, archive);
  server.start();
  // Fills the keep folder and makes the single request that the count at the end allows.
  ASSERT_TRUE(fetch(keeping()));
  const struct {
    const char* what;
    Fault fault;
    std::function<void(FetchRequest&)> change;
  } cases[] = {
      {"a file where the folder must go", Fault::destination,
       [this](FetchRequest& r) { r.dest = tmp.write("a-file", "x"); }},
      {"too little room", Fault::destination,
       [](FetchRequest& r) {
         // Refuses the first question. With the archive already kept there is no download to find
         // room for, so the refusal concerns the unpacking.
         r.checkSpace = [](const std::string&, std::uint64_t) -> Status {
           return fail("no room", Fault::destination);
         };
       }},
      {"a cancel", Fault::cancelled, [this](FetchRequest&) { cancel = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cancel = false;
    origins.clear();
    auto r = keeping();
    if (c.change) c.change(r);
    const auto s = fetch(r);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().fault(), c.fault) << s.error().message();
    // No second entry: a fresh download would meet the same obstacle, so none is begun.
    EXPECT_THAT(origins, ElementsAre("kept"));
    EXPECT_EQ(readAll(kept), archive);
  }
  EXPECT_THAT(server.requests(), SizeIs(1));
}

// A freshly downloaded archive that meets a fault at the destination is kept too.
TEST_F(KeptFetch, ADownloadThatCannotBeUnpackedIsKeptForTheNextBuild) {
  serve(archivePath, archive);
  server.start();
  auto r = keeping();
  // A file stands where the destination folder must go, so the failure comes after the archive has
  // arrived complete.
  r.dest = tmp.write("a-file", "x");
  const auto s = fetch(r);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().fault(), Fault::destination);
  EXPECT_EQ(readAll(kept), archive);
  ASSERT_TRUE(fetch(keeping()));
  // The second fetch, with an ordinary destination, is served from the keep folder; the one
  // request is that of the failed fetch.
  EXPECT_THAT(server.requests(), SizeIs(1));
}

// The ".part" files of downloads whose process is gone are removed; a live one, held by its
// writer, stays, as does anything that is not a download's.
TEST_F(KeptFetch, AbandonedDownloadsGoAndLiveOnesStay) {
  serve(archivePath, archive);
  server.start();
  tmp.mkdir("keep");
  // Has both the prefix and the ending of a download's temporary file; notes.part below has the
  // ending alone and must be left.
  tmp.write("keep/recomp-123.part", "an abandoned download");
  tmp.write("keep/notes.part", "not a download");
  // Stands in for another process that is still downloading: the file has the same kind of name as
  // the abandoned one and differs in being held.
  auto live = sys::File::createHeldTemp(keepDir, "recomp-", ".part");
  ASSERT_TRUE(live) << live.error().message();
  // The middle of the name is chosen when the file is created, so it has to be read back from the
  // path.
  const std::string liveName{fileName(live->path())};
  ASSERT_TRUE(fetch(keeping()));
  EXPECT_THAT(tree(keepDir), ElementsAre("notes.part", keptName, liveName));
  // Closing gives up the hold and leaves the file in place, which is how a download looks once its
  // process is gone.
  ASSERT_TRUE(live->close());
  // The commit is kept by now, so the clearing up must also happen on a fetch that downloads
  // nothing.
  ASSERT_TRUE(fetch(keeping()));
  EXPECT_THAT(tree(keepDir), ElementsAre("notes.part", keptName));
}

}  // namespace
}  // namespace recomp::net
