// What the progress screen and the per-build log say about a source's download and unpacking.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recomp::port {

// The digits of `n` in groups of three with a thin space (U+2009) between them: 999, 8 412,
// 20 000.
std::string groupDigits(std::uint64_t n);

// A size in decimal units: "512 bytes", "12 kB", "23.4 MB", "1.25 GB".
std::string formatSize(std::uint64_t bytes);

// "Downloading owner/port: 23.4 of 64.2 MB, 5.1 MB/s" (the received size in the total's unit);
// without a total (0) "Downloading owner/port: 23.4 MB, 5.1 MB/s"; the rate only once known.
std::string downloadText(std::string_view repo, std::uint64_t received, std::uint64_t total,
                         std::optional<double> bytesPerSecond);

// "Unpacking owner/port: 8 412 of 20 000 files".
std::string unpackText(std::string_view repo, std::size_t written, std::size_t files);

// A source's line in the per-build log once it is in place: "owner/port: 64.2 MB, downloaded
// in 12s, unpacked in 3s"; for a kept archive, which was not downloaded, the unpacking alone.
std::string sourceLogLine(std::string_view repo, std::uint64_t size,
                          std::optional<std::chrono::nanoseconds> downloading,
                          std::chrono::nanoseconds unpacking);

}  // namespace recomp::port
