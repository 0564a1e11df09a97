// Fetching source archives from a real HTTP server on the loopback interface. After every
// outcome the temporary folder that the request names must be empty again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/archive.h"
#include "net/archive_support.h"
#include "support/gate.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace recomp::net {
namespace {

using test::readAll;
using test::TempDir;
using test::tree;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// The hash is used twice: the request puts it in the URL, and zipBytes puts it in the archive,
// where fetch compares it with the ref asked for.
constexpr const char* commit = "0123456789abcdef0123456789abcdef01234567";
constexpr const char* archivePath =
    "/owner/name/archive/0123456789abcdef0123456789abcdef01234567.zip";

// A test registers its routes, starts the server and then calls fetch with request(). TearDown
// ends handlers that still wait and checks the temporary folder, so the tests need not repeat that
// check at their end.
class Fetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // All entries lie under one top folder, which fetch strips: name-0123/setup.sh lands as
    // dest/setup.sh. The modes are Unix ones, a folder and an executable file. src/ has no entry
    // of its own, so unpacking has to create it from the path of main.c.
    archive = test::zipBytes(tmp.path("scratch.zip"),
                             {{"name-0123/", "", 040755},
                              {"name-0123/setup.sh", "echo hi\n", 0100755},
                              {"name-0123/src/main.c", "int main(void) { return 0; }\n"}},
                             commit);
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_FALSE(archive.empty());
    server.recordRequests();
  }

  void TearDown() override {
    // Gates open before the server stops, because a handler held at one could not return and
    // stop() would wait for it.
    for (test::Gate& g : gates)
      g.open();
    server.stop();
    EXPECT_THAT(tree(tempDir), IsEmpty()) << "a temporary file was left";
  }

  void serve(const std::string& path, const std::string& bytes) {
    // The handler runs after serve() has returned, so it keeps its own copy of the bytes.
    server.routes().Get(path, [bytes](const httplib::Request&, httplib::Response& res) {
      res.set_content(bytes, "application/zip");
    });
  }

  // Called after server.start(), since it reads the server's address at that moment. cancel points
  // to the fixture's flag, so a test can set it while fetch is running.
  FetchRequest request() const {
    return {.archiveBase = server.base(),
            .repo = "owner/name",
            .ref = commit,
            .dest = dest,
            .tempDir = tempDir,
            .cancel = &cancel};
  }

  // Declared first because the initialisers of dest and tempDir use it. dest is just a path here,
  // while tempDir is a folder that exists from the start.
  TempDir tmp;
  std::string dest = tmp.path("dest");
  std::string tempDir = tmp.mkdir("tmp");
  std::string archive;
  // Atomic because another thread sets it while fetch reads it.
  std::atomic<bool> cancel{false};
  test::Gate gates[3];
  test::LoopbackServer server;  // last: stopped before what its handlers use goes away
};

TEST_F(Fetch, DownloadsAndUnpacks) {
  serve(archivePath, archive);
  server.start();
  const auto s = fetch(request());
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(server.requests(), ElementsAre(archivePath));
  EXPECT_THAT(tree(dest), ElementsAre("setup.sh", "src/", "src/main.c"));
  EXPECT_EQ(readAll(dest + "/src/main.c"), "int main(void) { return 0; }\n");
}

TEST_F(Fetch, WorkingCopyIsLeftAlone) {
  serve(archivePath, archive);
  server.start();
  // A .git folder in dest marks a working copy: fetch succeeds without a request and unpacks
  // nothing.
  tmp.mkdir("dest/.git");
  const auto s = fetch(request());
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(server.requests(), IsEmpty());
  EXPECT_THAT(tree(dest), ElementsAre(".git/"));
}

TEST_F(Fetch, GitFileIsNoWorkingCopy) {
  serve(archivePath, archive);
  server.start();
  // A regular file named .git does not count as one, so the archive is fetched and unpacked beside
  // it.
  tmp.write("dest/.git", "gitdir: elsewhere\n");
  const auto s = fetch(request());
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_THAT(server.requests(), SizeIs(1));
  EXPECT_THAT(tree(dest), ElementsAre(".git", "setup.sh", "src/", "src/main.c"));
}

TEST_F(Fetch, StatusOtherThan200IsAnError) {
  const struct {
    int status;
    std::string text;
  } cases[] = {
      {404, "404 Not Found"},  {500, "500 Internal Server Error"},
      {403, "403 Forbidden"},  {503, "503 Service Unavailable"},
      {204, "204 No Content"},
  };
  // The wanted status travels in the path, so one route serves all the cases.
  server.routes().Get(R"(/status/(\d+)/.*)",
                      [](const httplib::Request& req, httplib::Response& res) {
                        res.status = std::stoi(req.matches[1]);
                        // A 204 response has no body, so this case has nothing that could be taken
                        // for an archive.
                        if (res.status != 204) res.set_content("an error page", "text/html");
                      });
  server.start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto r = request();
    r.archiveBase = server.base() + "/status/" + std::to_string(c.status);
    const auto s = fetch(r);
    ASSERT_FALSE(s);
    // The message is built from the status and its reason phrase; nothing of the error page gets
    // into it.
    EXPECT_EQ(s.error().message(), "downloading owner/name: " + c.text);
    EXPECT_THAT(tree(dest), IsEmpty());
    EXPECT_THAT(tree(tempDir), IsEmpty());
  }
}

TEST_F(Fetch, FollowsRedirects) {
  for (int status : {301, 302, 303, 307, 308}) {
    server.routes().Get("/moved/" + std::to_string(status) + "/.*",
                        [status](const httplib::Request&, httplib::Response& res) {
                          res.set_redirect("/codeload/x.zip", status);
                        });
  }
  serve("/codeload/x.zip", archive);
  server.start();
  // dest is not emptied between rounds, so from the second round on the archive is unpacked over
  // files that are already there.
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    auto r = request();
    r.archiveBase = server.base() + "/moved/" + std::to_string(status);
    const auto s = fetch(r);
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_THAT(tree(dest), ElementsAre("setup.sh", "src/", "src/main.c"));
  }
  // Five statuses with two requests each, the redirect and its target.
  EXPECT_THAT(server.requests(), SizeIs(10));
}

TEST_F(Fetch, RedirectLoopEndsWithAnError) {
  server.routes().Get("/loop/a", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop/b");
  });
  server.routes().Get("/loop/b", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop/a");
  });
  // The archive path leads into the loop: request 1 is this one, 2 is /loop/a, 3 is /loop/b, and
  // so on to request 11, whose redirect is no longer followed.
  server.routes().Get(archivePath, [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop/a");
  });
  server.start();
  const auto s = fetch(request());
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), HasSubstr("redirect"));
  EXPECT_THAT(server.requests(), SizeIs(11)) << "the first request and ten redirects";
  EXPECT_THAT(tree(dest), IsEmpty());
}

TEST_F(Fetch, BodyCutOffIsAnError) {
  const std::string whole =
      archive + std::string(std::size_t{256} * 1024, '\0');  // more than one read
  // Announces the whole length and sends half.
  server.routes().Get("/sized/.*", [whole](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(whole.size(), "application/zip",
                             [whole](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The first call, at offset 0, sends half. The next one finds the
                               // offset at that half and returns false, which breaks off the
                               // response before the announced length.
                               if (offset >= whole.size() / 2) return false;
                               return sink.write(whole.data(), whole.size() / 2);
                             });
  });
  // Chunks without the last, empty one.
  server.routes().Get("/chunked/.*", [whole](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/zip",
                                     [whole](std::size_t offset, httplib::DataSink& sink) {
                                       // A chunked body announces no length, so the missing final
                                       // chunk is the one sign that it was cut off.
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
    // The error names the URL that was asked for, so it starts with the base of this round.
    EXPECT_THAT(s.error().message(), StartsWith("Get \"" + r.archiveBase));
    EXPECT_THAT(tree(dest), IsEmpty());
    EXPECT_THAT(tree(tempDir), IsEmpty());
  }
}

TEST_F(Fetch, BodyThatIsNoArchiveIsTheReadersError) {
  // Both bodies come with status 200, so the download itself succeeds and the fault shows when the
  // archive is read.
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
  // The harmless entry comes first. That dest stays empty shows that the paths are checked before
  // the first file is written, not one by one while unpacking.
  const std::string escaping = test::zipBytes(
      tmp.path("bad.zip"), {{"name-0123/ok.txt", "ok"}, {"name-0123/../../evil", "x"}}, commit);
  // This archive is well formed and differs in the commit it carries.
  const std::string other = test::zipBytes(tmp.path("other.zip"), {{"name-0123/ok.txt", "ok"}},
                                           "fedcba9876543210fedcba9876543210fedcba98");
  serve("/escaping/owner/name/archive/" + std::string{commit} + ".zip", escaping);
  serve("/other/owner/name/archive/" + std::string{commit} + ".zip", other);
  server.start();
  const struct {
    std::string base;
    std::string error;
  } cases[] = {
      {"/escaping", "name-0123/../../evil: a path outside the folder"},
      {"/other", "owner/name: the archive is not of commit " + std::string{commit}},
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
  // fetch does not create a missing temporary folder; it reports the failed open.
  r.tempDir = tmp.path("no-such-folder");
  const auto s = fetch(r);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), StartsWith("open " + r.tempDir));
  // The system's own words: "No such file or directory", "The system cannot find the path…".
  EXPECT_GT(s.error().message().size(), ("open " + r.tempDir).size() + 2);
  EXPECT_THAT(tree(dest), IsEmpty());
}

TEST_F(Fetch, NoServerIsAnError) {
  // Started to obtain an address that was in use a moment ago. TearDown calls stop() again, so
  // stopping twice has to be allowed.
  server.start();
  auto r = request();
  r.archiveBase = server.base();
  server.stop();  // its port now refuses connections
  const auto s = fetch(r);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), StartsWith("Get \"" + r.archiveBase));
  EXPECT_THAT(tree(dest), IsEmpty());
}

// The server sends part of the body (or only the headers, or nothing) and then stalls until
// the end of the test; another thread sets the cancel flag once the server got there.
TEST_F(Fetch, CancelEndsAStalledDownload) {
  test::Gate& midway = gates[0];
  test::Gate& headers = gates[1];
  test::Gate& silent = gates[2];
  server.routes().Get(
      "/midway/.*", [this, &midway](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            archive.size(), "application/zip",
            [this, &midway](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              // The first call sends half the archive, so the client is in the middle of the body
              // when the second call stalls.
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
                                   // The headers are already out when the provider is called, and
                                   // no byte of the body follows.
                                   headers.hold();
                                   return false;
                                 });
      });
  server.routes().Get("/silent/.*", [&silent](const httplib::Request&, httplib::Response& res) {
    // Held before the handler returns, so the client has not even a status line. The 503 is set
    // after the gate opens, when fetch has already given up.
    silent.hold();
    res.status = 503;
  });
  server.start();
  const struct {
    const char* kind;
    test::Gate* gate;
  } cases[] = {{"midway", &midway}, {"headers", &headers}, {"silent", &silent}};
  // Handlers of earlier rounds stay held until TearDown, so by the last round three wait at once
  // and the server needs a thread for each.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The previous round left the flag set, which would end this fetch before it reached the
    // server.
    cancel = false;
    auto r = request();
    r.archiveBase = server.base() + "/" + c.kind;
    // fetch blocks this thread, so the flag has to come from another. Waiting for the gate makes
    // sure that the cancel arrives during the stall and not before the request.
    std::thread canceller([&c, this] {
      c.gate->awaitReached();
      cancel = true;
    });
    const auto s = fetch(r);
    // Joined before the first assertion: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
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
  // The server would deliver a good archive, so the error can come from nothing but the flag.
  cancel = true;
  const auto s = fetch(request());
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().message(), HasSubstr("cancelled"));
  EXPECT_THAT(tree(dest), IsEmpty());
}

}  // namespace
}  // namespace recomp::net
