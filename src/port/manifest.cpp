/*
 * Turns the accent text into a colour and passes the manifest's game entry to the functions that
 * recognise, describe and find the game.
 */
#include "port/manifest.h"

#include <charconv>

#include "port/build_info.h"
#include "port/game_files.h"
#include "port/game_search.h"

namespace recomp::port {

colour parseAccent(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.empty()) return defaultAccent;
  std::uint32_t value = 0;
  // from_chars accepts neither a sign nor a prefix here; every character must be a digit.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // "12xz" stops at the x, short of the end, and "123456789" overflows 32 bits; both give the
  // default.
  if (ec != std::errc{} || end != text.data() + text.size()) return defaultAccent;
  // The casts keep the low 24 bits, so "80d0342c" gives the same opaque colour as "d0342c".
  return colour{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value), 0xff};
}

bool manifest::isGame(std::string_view dir) const {
  return isGameFolder(Game, dir);
}

std::string manifest::filesText() const {
  return gameFilesText(Game);
}

std::pair<std::string, std::string> manifest::findGame() const {
  return findGameFolder(Game);
}

std::string_view osName() {
  return windows ? "windows" : "linux";
}

}  // namespace recomp::port
