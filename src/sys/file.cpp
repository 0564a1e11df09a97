/*
 * Makes temporary files by drawing random names until openTemp, which creates exclusively, accepts
 * one; held and unheld files differ only in the flag passed down.
 */
#include "sys/file.h"

#include <cstdint>
#include <optional>
#include <random>

#include "core/paths.h"

namespace recomp::sys {

Result<File> File::createTemp(std::string_view dir, std::string_view prefix,
                              std::string_view suffix) {
  return makeTemp(dir, prefix, suffix, false);
}

Result<File> File::createHeldTemp(std::string_view dir, std::string_view prefix,
                                  std::string_view suffix) {
  return makeTemp(dir, prefix, suffix, true);
}

Result<File> File::makeTemp(std::string_view dir, std::string_view prefix, std::string_view suffix,
                            bool held) {
  std::random_device seed;
  // Two draws, one shifted into the upper 32 bits, seed the 64-bit generator.
  std::mt19937_64 random{(static_cast<std::uint64_t>(seed()) << 32) ^ seed()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto made =
        openTemp(joinPath({dir, std::string{prefix} + std::to_string(random() % 1000000000000ULL) +
                                    std::string{suffix}}),
                 held);
    // An error, such as a missing folder, ends the search at once; only an empty optional, which
    // means the name was not usable, leads to another draw.
    if (!made) return std::unexpected(made.error());
    if (std::optional<File>& file = *made; file.has_value()) return std::move(*file);
  }
  return fail("createtemp " + std::string{dir} + ": too many names taken");
}

}  // namespace recomp::sys
