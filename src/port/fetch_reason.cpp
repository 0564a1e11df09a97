/*
 * Turns a failed download into one sentence for the user. The error's fault picks the wording and
 * its message supplies detail: the tail gives the cause, and for a faulty archive certain phrases
 * tell a wrong one from a damaged one. The retry and space texts are plain formatting and take no
 * part in that choice.
 */
#include "port/fetch_reason.h"

#include <fmt/format.h>

#include "port/transfer_text.h"

namespace recomp::port {
namespace {

// The system's own words at the end of an error: "open /x/y: No space left on device" gives
// "No space left on device".
std::string_view systemWords(std::string_view message) {
  // The last ": " counts, so one earlier in the message, say in a path, is passed over; a message
  // without any is given whole.
  const auto colon = message.rfind(": ");
  return colon == std::string_view::npos ? message : message.substr(colon + 2);
}

// Whether the archive was refused for being another commit's rather than for damage.
bool wrongArchive(std::string_view message) {
  // These phrases must match the wording of the errors themselves: one reworded there would be
  // reported as damage here.
  for (const std::string_view form :
       {"not the source archive of ", ": the archive is not of commit ",
        ": the archive names no commit"}) {
    if (message.find(form) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string fetchReason(std::string_view repo, std::string_view ref, const Error& error,
                        std::string_view folder, std::size_t attempts) {
  switch (error.fault()) {
    case Fault::cancelled:
      return {};
    case Fault::source:
      if (wrongArchive(error.message())) {
        return fmt::format(
            "The archive downloaded for {} is not its source at {}, so nothing of it was used.",
            repo, ref);
      }
      return fmt::format("The archive of {} is damaged ({}). Try again to download it afresh.",
                         repo, systemWords(error.message()));
    case Fault::destination:
      return fmt::format("Could not write to {}: {}.", folder, systemWords(error.message()));
    case Fault::network:
    case Fault::unknown:
      break;
  }
  // With a single attempt both the count and the error's own words are left out.
  if (attempts > 1) {
    return fmt::format(
        "Could not download {} in {} attempts (the last: {}). Check the internet connection and "
        "try again.",
        repo, attempts, systemWords(error.message()));
  }
  return fmt::format("Could not download {}. Check the internet connection and try again.", repo);
}

std::string retryText(std::chrono::seconds left, std::size_t attempt, std::size_t attempts) {
  return fmt::format("Connection lost. Trying again in {} s (attempt {} of {})", left.count(),
                     attempt, attempts);
}

std::string spaceReason(std::string_view repo, std::string_view drive, std::uint64_t needed,
                        std::uint64_t free) {
  return fmt::format("Not enough free space on {} for {}: {} needed, {} free.", drive, repo,
                     formatSize(needed), formatSize(free));
}

}  // namespace recomp::port
