/*
 * Words the progress and log texts for fetching and unpacking a source. Sizes go through one
 * choice of unit and one number format, so the texts agree with each other; unpacking counts files
 * and groups their digits instead.
 */
#include "port/transfer_text.h"

#include <fmt/format.h>

#include <array>

#include "port/progress.h"

namespace recomp::port {
namespace {

constexpr std::string_view thinSpace = "\u2009";

// `size` is the number of bytes in one unit, and `decimals` the digits shown after the point.
struct Unit {
  double size;
  std::string_view name;
  int decimals;
};

// The unit a size is shown in: the largest that keeps it at 1 or more.
Unit unitFor(std::uint64_t bytes) {
  // The order matters, since the first match wins: 23,400,000 bytes fall short of GB and become
  // 23.4 in MB.
  constexpr std::array units{Unit{1e9, "GB", 2}, Unit{1e6, "MB", 1}, Unit{1e3, "kB", 0}};
  for (const Unit& u : units) {
    if (static_cast<double>(bytes) >= u.size) return u;
  }
  return {1, "bytes", 0};
}

std::string inUnit(std::uint64_t bytes, const Unit& u) {
  return fmt::format("{:.{}f}", static_cast<double>(bytes) / u.size, u.decimals);
}

}  // namespace

std::string groupDigits(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the digits still to come form whole groups: in 20000 that is before
    // index 2, with three left. Index 0 is excluded, or 999 would begin with a space.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += thinSpace;
    out += digits[i];
  }
  return out;
}

std::string formatSize(std::uint64_t bytes) {
  const Unit u = unitFor(bytes);
  return inUnit(bytes, u) + " " + std::string{u.name};
}

std::string downloadText(std::string_view repo, std::uint64_t received, std::uint64_t total,
                         std::optional<double> bytesPerSecond) {
  std::string text = fmt::format("Downloading {}: ", repo);
  if (total > 0) {
    // Choosing the unit by the total keeps it steady while the received size grows: 500,000 of
    // 64,200,000 bytes reads "0.5 of 64.2 MB".
    const Unit u = unitFor(total);
    text += fmt::format("{} of {} {}", inUnit(received, u), inUnit(total, u), u.name);
  } else {
    text += formatSize(received);
  }
  // A negative rate is left out, as converting it to an unsigned integer would be undefined.
  if (bytesPerSecond && *bytesPerSecond >= 0) {
    text += ", " + formatSize(static_cast<std::uint64_t>(*bytesPerSecond)) + "/s";
  }
  return text;
}

std::string unpackText(std::string_view repo, std::size_t written, std::size_t files) {
  // The total decides between singular and plural, so "0 of 1 file" is right.
  return fmt::format("Unpacking {}: {} of {} {}", repo, groupDigits(written), groupDigits(files),
                     files == 1 ? "file" : "files");
}

std::string sourceLogLine(std::string_view repo, std::uint64_t size,
                          std::optional<std::chrono::nanoseconds> downloading,
                          std::chrono::nanoseconds unpacking) {
  std::string line = fmt::format("{}: {}", repo, formatSize(size));
  if (downloading) line += ", downloaded in " + formatDuration(*downloading);
  return line + ", unpacked in " + formatDuration(unpacking);
}

}  // namespace recomp::port
