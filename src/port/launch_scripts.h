// The launch scripts that a finished build leaves in its folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace recomp::port {

// The launch scripts in `buildDir`: the paths that the play pattern names under it (the folder's
// own path is taken as written), with a launch script's extension, sorted by bytes.
std::vector<std::string> launchScripts(std::string_view buildDir, std::string_view play);

// A launch script's button label: "Play " and its file name without the extension and
// without one trailing "(recomp)", trimmed.
std::string playLabel(std::string_view path);

// The folder that holds `path`: "." for a bare name.
std::string scriptFolder(std::string_view path);

}  // namespace recomp::port
