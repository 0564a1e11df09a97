// The sentence a build stops with when a source could not be put in place: what failed, the
// download, the archive or the folder being written, told by the error's fault.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"

namespace recomp::port {

// For a fault of the network (or one that does not say) the sentence asks to check the
// connection; for the archive's it says whether the archive is damaged or another commit's;
// for the destination's it names `folder` (the one being written) and the system's words.
// A cancel has no reason: "". After more than one attempt the network's sentence names how
// many there were and the last one's cause.
std::string fetchReason(std::string_view repo, std::string_view ref, const Error& error,
                        std::string_view folder, std::size_t attempts = 1);

// The progress screen's line while a download waits to be tried again: "Connection lost.
// Trying again in 4 s (attempt 2 of 4)".
std::string retryText(std::chrono::seconds left, std::size_t attempt, std::size_t attempts);

// Too little room for a source, said before anything of it is written.
std::string spaceReason(std::string_view repo, std::string_view drive, std::uint64_t needed,
                        std::uint64_t free);

}  // namespace recomp::port
