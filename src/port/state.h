// What the installer remembers between runs for its port.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace recomp::port {

struct state {
  std::string Root;   // the build root
  std::string Game;   // the installed game's folder; "" when none is known
  std::string Built;  // the commit of the last successful build; "" until one succeeds
  friend bool operator==(const state&, const state&) = default;
};

// The largest state file that is read; a larger one counts as unreadable, so the defaults stand.
inline constexpr std::uint64_t maxStateFile = std::uint64_t{1} << 20;

// Root = <home>/recomp (or "recomp" when the home folder is unknown); Game and Built empty.
state defaultState();

// Decodes `bytes` over `st`: only "root", "game" and "built" holding JSON strings replace
// their field; invalid JSON, a top level that is not an object and wrongly typed values change
// nothing else.
void decodeStateOver(state& st, std::string_view bytes);

// The state file's exact bytes: two-space indentation, keys in the order root, game, built,
// "<", ">" and "&" escaped as \u003c, \u003e, \u0026, no final line break.
std::string encodeState(const state& st);

// <configuration folder, else home, else "."> / forgeway / <last element of repo>.json
std::string statePath(std::string_view repo);

// The build folder: `root` joined with the last element of the manifest's repository.
std::string repoDir(std::string_view root, std::string_view repo);

}  // namespace recomp::port
