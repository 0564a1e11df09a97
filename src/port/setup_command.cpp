/*
 * Picks this system's command and fills the game folder into a copy, leaving the manifest's own
 * placeholders intact.
 */
#include "port/setup_command.h"

namespace recomp::port {
namespace {

constexpr std::string_view gamePlaceholder = "{game}";

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text; resuming at `at` would loop forever if `to` held
  // `from`.
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

}  // namespace

std::vector<std::string> setupCommand(const manifest& m, std::string_view game) {
  const auto* setup = forThisSystem(m.Setup);
  std::vector<std::string> command = setup ? *setup : std::vector<std::string>{};
  for (auto& element : command)
    replaceAll(element, gamePlaceholder, game);
  return command;
}

}  // namespace recomp::port
