#include "net/ca_store.h"

#include <array>

#include "sys/fs.h"

namespace recomp::net {
namespace {

constexpr std::array<std::string_view, 5> caFiles{
    "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu, Arch, Gentoo
    "/etc/pki/tls/certs/ca-bundle.crt",                   // Fedora, RHEL
    "/etc/ssl/ca-bundle.pem",                             // openSUSE
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // RHEL, CentOS
    "/etc/ssl/cert.pem",                                  // Alpine, the BSDs
};

// Only folders that hold hashed names: Fedora's /etc/pki/tls/certs does not.
constexpr std::array<std::string_view, 1> caFolders{"/etc/ssl/certs"};

std::string under(std::string_view root, std::string_view path) {
  while (root.ends_with('/'))
    root.remove_suffix(1);
  return std::string{root} + std::string{path};
}

}  // namespace

std::span<const std::string_view> usualCaFiles() {
  return caFiles;
}

std::span<const std::string_view> usualCaFolders() {
  return caFolders;
}

std::optional<CaStore> chooseCaStore(const CaHints& hints,
                                     const std::function<PathKind(std::string_view)>& kindOf) {
  const auto isFile = [&](const std::string& p) {
    return !p.empty() && kindOf(p) == PathKind::file;
  };
  const auto isFolder = [&](const std::string& p) {
    return !p.empty() && kindOf(p) == PathKind::folder;
  };

  // The user's own choice, as OpenSSL itself reads it.
  CaStore fromEnv;
  if (isFile(hints.certFile)) fromEnv.file = hints.certFile;
  if (isFolder(hints.certDir)) fromEnv.dir = hints.certDir;
  if (!fromEnv.file.empty() || !fromEnv.dir.empty()) return fromEnv;

  // A libcurl built for this system knows where it keeps them.
  const CaStore& builtIn = hints.builtIn;
  if (isFile(builtIn.file)) return CaStore{builtIn.file, isFolder(builtIn.dir) ? builtIn.dir : ""};
  if (builtIn.file.empty() && isFolder(builtIn.dir)) return CaStore{"", builtIn.dir};

  for (const auto path : caFiles) {
    if (auto p = under(hints.root, path); isFile(p)) return CaStore{std::move(p), ""};
  }
  for (const auto path : caFolders) {
    if (auto p = under(hints.root, path); isFolder(p)) return CaStore{"", std::move(p)};
  }
  return std::nullopt;
}

PathKind pathKind(std::string_view path) {
  if (sys::isDir(path)) return PathKind::folder;
  if (sys::fileExists(path)) return PathKind::file;
  return PathKind::missing;
}

}  // namespace recomp::net
