// The certificate authorities that https servers are checked against. Where a libcurl finds
// them by default depends on the system it was built for, so the choice is made at run time.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace recomp::net {

struct CaStore {
  std::string file;  // a bundle of PEM certificates; empty for none
  std::string dir;   // a folder of certificates under their hashed names; empty for none
  bool operator==(const CaStore&) const = default;
};

enum class PathKind { missing, file, folder };

// What the choice starts from besides the usual places.
struct CaHints {
  std::string certFile{};  // SSL_CERT_FILE, empty when not set
  std::string certDir{};   // SSL_CERT_DIR, empty when not set
  CaStore builtIn{};       // the libcurl build's own default
  std::string root{};      // the usual places are looked for under it; empty on the running system
};

// The bundles that systems usually keep, most common first.
std::span<const std::string_view> usualCaFiles();

// The folders of hashed certificate names that systems usually keep.
std::span<const std::string_view> usualCaFolders();

// The store to use, by the first rule that finds something that exists:
// 1. SSL_CERT_FILE naming a file and SSL_CERT_DIR naming a folder (either or both);
// 2. the library's own default, when its bundle exists (or, having no bundle, its folder);
// 3. the first usual bundle that exists, under `root`;
// 4. the first usual folder that exists, under `root`.
// Nothing when none does. `kindOf` says what a path names.
std::optional<CaStore> chooseCaStore(const CaHints& hints,
                                     const std::function<PathKind(std::string_view)>& kindOf);

// What `path` names on this computer, links followed.
PathKind pathKind(std::string_view path);

}  // namespace recomp::net
