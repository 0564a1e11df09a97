#include "core/paths.h"
#include "port/steam_roots.h"
#include "sys/user_folders.h"

namespace recomp::port {

std::vector<std::string> platformSteamRoots() {
  // Steam for Linux lives in one of these, depending on how it was installed: natively, through
  // the older link, as a Flatpak (three layouts) or as a Snap.
  static constexpr std::string_view underHome[] = {
      ".local/share/Steam",
      ".steam/steam",
      ".var/app/com.valvesoftware.Steam/.local/share/Steam",
      ".var/app/com.valvesoftware.Steam/.steam/steam",
      ".var/app/com.valvesoftware.Steam/data/Steam",
      "snap/steam/common/.local/share/Steam",
  };
  std::vector<std::string> roots;
  const auto home = sys::userHomeDir();
  if (!home) return roots;
  for (std::string_view relative : underHome)
    roots.push_back(joinPath({*home, relative}));
  return roots;
}

}  // namespace recomp::port
