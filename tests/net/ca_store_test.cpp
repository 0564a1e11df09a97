// Which certificate authorities a transfer is pointed at, from what exists and the environment.
#include "net/ca_store.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace recomp::net {
namespace {

// Checks the order in which a store is chosen, and how a path is told to be a file, a folder or
// missing. The choice takes its hints and a function that classifies paths, so the table runs it
// on an invented set of paths without touching the disk. Only the last test asks pathKind about
// real files.
constexpr auto file = PathKind::file;
constexpr auto folder = PathKind::folder;

const std::string debian = "/etc/ssl/certs/ca-certificates.crt";
const std::string fedora = "/etc/pki/tls/certs/ca-bundle.crt";
const std::string suse = "/etc/ssl/ca-bundle.pem";
const std::string certs = "/etc/ssl/certs";

// The cases fix this order: the environment's names, the library's built-in default, the usual
// bundles, then the usual folders. A name counts only if it exists and is of the right kind;
// otherwise the next rule gets its turn. With Debian's defaults built in, but only Fedora's bundle
// and the folder /etc/ssl/certs present, the answer is Fedora's bundle with no folder.
TEST(CaStoreChoice, FirstRuleThatFindsSomethingWins) {
  const struct {
    const char* what;
    // The whole file system as this case sees it; a path not listed is missing.
    std::map<std::string, PathKind> existing;
    CaHints hints;
    // Bundle first, then folder, with an empty string for the one not used; nullopt when no rule
    // finds anything.
    std::optional<CaStore> chosen;
  } cases[] = {
      {"nothing anywhere", {}, {}, std::nullopt},
      {"Debian's bundle and folder, the library's default",
       {{debian, file}, {certs, folder}},
       {.builtIn = {debian, certs}},
       CaStore{debian, certs}},
      {"a library built for Debian on Fedora",
       {{fedora, file}, {"/etc/pki/tls/certs", folder}},
       {.builtIn = {debian, certs}},
       CaStore{fedora, ""}},
      {"a library built for Debian on Fedora, where /etc/ssl/certs leads to unhashed files",
       {{fedora, file}, {certs, folder}},
       {.builtIn = {debian, certs}},
       CaStore{fedora, ""}},
      {"a library without a default on openSUSE", {{suse, file}}, {}, CaStore{suse, ""}},
      {"a library without a default where Debian's and Fedora's bundles both exist",
       {{debian, file}, {fedora, file}},
       {},
       CaStore{debian, ""}},
      {"the library's own default over the usual list",
       {{fedora, file}, {"/opt/tls/roots.pem", file}},
       {.builtIn = {"/opt/tls/roots.pem", ""}},
       CaStore{"/opt/tls/roots.pem", ""}},
      {"a library whose default is only a folder",
       {{"/opt/tls/hashed", folder}, {fedora, file}},
       {.builtIn = {"", "/opt/tls/hashed"}},
       CaStore{"", "/opt/tls/hashed"}},
      {"only a usual folder", {{certs, folder}}, {}, CaStore{"", certs}},
      {"a bundle beats a folder", {{certs, folder}, {suse, file}}, {}, CaStore{suse, ""}},
      {"SSL_CERT_FILE over the library's default",
       {{debian, file}, {"/home/u/corp.pem", file}},
       {.certFile = "/home/u/corp.pem", .builtIn = {debian, ""}},
       CaStore{"/home/u/corp.pem", ""}},
      {"SSL_CERT_DIR alone",
       {{debian, file}, {"/home/u/certs", folder}},
       {.certDir = "/home/u/certs", .builtIn = {debian, ""}},
       CaStore{"", "/home/u/certs"}},
      {"SSL_CERT_FILE and SSL_CERT_DIR together",
       {{"/a.pem", file}, {"/d", folder}},
       {.certFile = "/a.pem", .certDir = "/d"},
       CaStore{"/a.pem", "/d"}},
      {"SSL_CERT_FILE naming nothing is passed over",
       {{debian, file}},
       {.certFile = "/home/u/typo.pem"},
       CaStore{debian, ""}},
      {"SSL_CERT_FILE naming a folder and SSL_CERT_DIR naming a file are passed over",
       {{"/d", folder}, {"/a.pem", file}, {suse, file}},
       {.certFile = "/d", .certDir = "/a.pem"},
       CaStore{suse, ""}},
      {"a usual bundle that is a folder is passed over",
       {{debian, folder}, {fedora, file}},
       {},
       CaStore{fedora, ""}},
      {"the usual places under a root",
       {{"/tmp/root" + fedora, file}, {debian, file}},
       {.root = "/tmp/root/"},
       CaStore{"/tmp/root" + fedora, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stands in for pathKind. The root case ends its root with a slash, and the lookup still has
    // to ask for /tmp/root/etc/pki/tls/certs/ca-bundle.crt with single slashes, or the map would
    // not know it.
    const auto kindOf = [&c](std::string_view path) {
      const auto it = c.existing.find(std::string{path});
      return it == c.existing.end() ? PathKind::missing : it->second;
    };
    EXPECT_EQ(chooseCaStore(c.hints, kindOf), c.chosen);
  }
}

TEST(CaStoreChoice, UsualPlacesNameTheCommonDistributions) {
  const auto files = usualCaFiles();
  // Ends the test here if the list is too short for the indexing below.
  ASSERT_GE(files.size(), 4u);
  // Positions matter as well as presence, since the earlier bundle wins when two exist.
  EXPECT_EQ(files[0], debian);  // Debian, Ubuntu and Arch share it
  EXPECT_EQ(files[1], fedora);
  EXPECT_EQ(files[2], suse);
}

TEST(CaStoreChoice, PathKindFollowsTheFileSystem) {
  test::TempDir dir;
  EXPECT_EQ(pathKind(dir.write("bundle.pem", "x")), PathKind::file);
  EXPECT_EQ(pathKind(dir.mkdir("certs")), PathKind::folder);
  EXPECT_EQ(pathKind(dir.path("absent.pem")), PathKind::missing);
  // An empty path, as an unset hint gives, must not pass for a file or folder.
  EXPECT_EQ(pathKind(""), PathKind::missing);
}

}  // namespace
}  // namespace recomp::net
