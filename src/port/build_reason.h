// The sentence a build stops with: the one it gave on its way, else the setup's own words
// after "Setup stopped:", else what the exit code or the missing launch scripts say.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "port/transcript.h"

namespace recomp::port {

// What the end of a build knows.
struct BuildEnd {
  std::int64_t code = 0;   // the setup's exit code; negative when it did not run to its end
  std::string_view given;  // the reason the build gave on its way; "" when none
  // The build's transcript, searched for the setup's stop text; null when a newer build's
  // transcript has replaced it.
  const Transcript* output = nullptr;
  bool launchScriptFound = false;
  std::string_view play;      // the manifest's launch-script pattern
  std::string_view buildDir;  // where the scripts were looked for
};

// The reason, its first character in upper case; "" for a build that ended with 0 and left
// a launch script, unless the setup said why it stopped.
std::string buildReason(const BuildEnd& end);

// The reasons a build gives on its way when the setup cannot run.
std::string noSetupReason(std::string_view system);
std::string setupStartReason(std::string_view error);

}  // namespace recomp::port
