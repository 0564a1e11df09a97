// Start-up: the application record made from the built-in files, the saved state and the
// search for the game.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "app/app.h"
#include "core/error.h"

namespace recomp::app {

// What the executable carries inside itself.
struct BuiltIn {
  // Reads a file of the built-in file set by its path ("game/launcher.json").
  std::function<Result<std::string_view>(std::string_view path)> readFile;
  // The regular, bold and monospaced TrueType faces.
  std::array<std::string_view, 3> faces;
  App::IconFiles icon{};
};

// Decodes the manifest, parses the accent and the faces, marks the environment, loads the
// state, decides where the game is and which screen comes first.
Result<std::unique_ptr<App>> newApp(const BuiltIn& builtIn);

}  // namespace recomp::app
