#include "port/cache_folder.h"

#include "sys/paths.h"

namespace recomp::port {

std::string archiveKeepDir() {
  const auto cache = sys::userCacheDir();
  if (!cache) return {};
  return sys::joinPath({*cache, "forgeway", "archives"});
}

}  // namespace recomp::port
