#include "sys/nesting.h"

#include <optional>
#include <string>

#include "core/paths.h"
#include "sys/file_identity.h"

namespace recomp::sys {
namespace {

// The folder that holds the clean `path`, by its text; nothing for a root.
std::optional<std::string> parentOf(const std::string& path) {
  std::string up = cleanPath(joinPath({path, ".."}));
  if (up.size() >= path.size()) return std::nullopt;
  return up;
}

}  // namespace

Nesting nesting(std::string_view inner, std::string_view outer) {
  const auto target = fileIdentity(outer);
  if (!target) return Nesting::apart;

  // What does not exist yet cannot be `outer`: only the existing part and what holds it count.
  std::string existing =
      isAbsolutePath(inner) ? cleanPath(inner) : joinPath({resolvedPath(".").value_or("."), inner});
  bool whole = true;
  while (!fileIdentity(existing)) {
    auto up = parentOf(existing);
    if (!up) return Nesting::apart;
    existing = std::move(*up);
    whole = false;
  }
  // Its resolved path holds no link, so each shorter form of it is a folder that really holds
  // it, however the text reached it.
  const auto real = resolvedPath(existing);
  if (!real) return Nesting::apart;
  for (std::string at = *real;;) {
    if (fileIdentity(at) == target) return whole && at == *real ? Nesting::same : Nesting::inside;
    auto up = parentOf(at);
    if (!up) return Nesting::apart;
    at = std::move(*up);
  }
}

}  // namespace recomp::sys
