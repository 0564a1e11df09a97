/*
 * Joins the archive folder's path from the user's cache folder, without creating it.
 */
#include "port/cache_folder.h"

#include "core/paths.h"
#include "sys/user_folders.h"

namespace recomp::port {

std::string archiveKeepDir() {
  const auto cache = sys::userCacheDir();
  if (!cache) return {};
  return joinPath({*cache, "forgeway", "archives"});
}

}  // namespace recomp::port
