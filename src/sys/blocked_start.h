// What the user can make of a Windows start that its protection blocked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace recomp::sys {

// For a Windows error code with which the system refuses to start a program for the user's
// protection (application control such as Smart App Control, a software restriction policy, an
// antivirus program's verdict), a sentence on what blocked it and what the user can do; nothing
// for every other code. A port built on the user's own computer is a new program that nobody
// has signed, which is what such protection holds back.
std::optional<std::string_view> blockedStartAdvice(std::uint32_t code);

}  // namespace recomp::sys
