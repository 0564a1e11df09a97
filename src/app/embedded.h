// Files built into the executable (see cmake/Embed.cmake); the executable's target provides them.
#pragma once

#include <string_view>

namespace embedded {
std::string_view launcherJson();
std::string_view fontRegular();
std::string_view fontBold();
std::string_view fontMono();
std::string_view iconPng48();
std::string_view iconPng256();
std::string_view iconSvg();
}  // namespace embedded
