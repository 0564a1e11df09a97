// The port's description, embedded into the program when it is built.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/colour.h"
#include "core/error.h"

namespace recomp::port {

// One source archive: a repository at a ref, unpacked into a folder of the build root.
struct source {
  std::string Repo;
  std::string Ref;
  std::string Dir;
};

// How to recognise and find the installed game.
struct gameInfo {
  std::string Name;
  std::vector<std::string> Files;     // every entry must match; "|" separates alternatives
  std::string Steam;                  // folder under steamapps/common; "" means no Steam search
  std::vector<std::string> Registry;  // "HKLM\\key\\path\\value" or "HKCU\\..."
};

struct manifest {
  std::string Title;
  std::string Repo;
  std::string Accent;
  std::map<std::string, std::string> Note;
  gameInfo Game;
  std::vector<source> Sources;
  std::map<std::string, std::vector<std::string>> Setup;
  std::string Play;
  // Bytes the setup needs in the build folder beyond the port's own source ("setupspace");
  // 0 when the manifest does not say.
  std::uint64_t SetupSpace = 0;
  // Optional, by system like Note: the ready screen's line about the game's keys, and the
  // port's own icon file, relative to the build folder (.ico on Windows; .png or .svg elsewhere),
  // for its shortcuts instead of the installer's icon.
  std::map<std::string, std::string> Keys;
  std::map<std::string, std::string> Icon;

  // Whether `dir` holds every file of Game.Files; false for "" without touching the disk.
  bool isGame(std::string_view dir) const;
  // Game.Files as a phrase for messages: "A.EXE or B.EXE and DATA?.PAK".
  std::string filesText() const;
  // The installed game found through the registry values, then the Steam libraries: the
  // folder and how it was found, or two empty texts.
  std::pair<std::string, std::string> findGame() const;
};

// Decodes the manifest JSON: missing keys stay empty, unknown keys are ignored, a value of
// the wrong type is an error.
Result<manifest> decodeManifest(std::string_view text);

// Red, green, blue and alpha, 8 bits each: the type the drawing layer paints with.
using colour = Colour;

inline constexpr colour defaultAccent{0xd0, 0x34, 0x2c, 0xff};

// The accent text ("#" optional, up to 32 bits of hex) as a colour; the default when it does
// not parse.
colour parseAccent(std::string_view text);

// The running system's name as the manifest's setup and note maps key it ("windows", "linux").
std::string_view osName();

// The entry of a by-system map (the setup commands, the notes, the keys line) for the running
// system: under osName(), else under "default"; null when it has neither.
template <class Value>
const Value* forThisSystem(const std::map<std::string, Value>& bySystem) {
  auto it = bySystem.find(std::string{osName()});
  if (it == bySystem.end()) it = bySystem.find("default");
  return it == bySystem.end() ? nullptr : &it->second;
}

}  // namespace recomp::port
