/*
 * Picks the sentence for a build's end by trying its sources in falling priority, each only while
 * the text is still empty, and capitalises whatever results.
 */
#include "port/build_reason.h"

#include <fmt/format.h>

#include "core/unicode.h"

namespace recomp::port {
namespace {

// A whole character, not a byte of a multi-byte one.
std::string upperFirst(std::string s) {
  if (s.empty()) return s;
  std::size_t pos = 0;
  const char32_t first = nextCodePoint(s, pos);
  std::string out;
  appendUtf8(out, toUpper(first));
  // `pos` now stands past the first character's bytes, so the rest follows unchanged.
  out.append(s, pos);
  return out;
}

}  // namespace

std::string buildReason(const BuildEnd& end) {
  std::string why{end.given};
  if (why.empty() && end.output != nullptr) why = end.output->stopText();
  if (why.empty() && end.code != 0) {
    why = fmt::format("The setup ended with exit code {}.", end.code);
  }
  // Reached with code 0 only: a code of 3 has already filled `why`, launch script or not.
  if (why.empty() && !end.launchScriptFound) {
    why = fmt::format("The setup finished but left no launch script matching \"{}\" in {}.",
                      end.play, end.buildDir);
  }
  return upperFirst(std::move(why));
}

std::string noSetupReason(std::string_view system) {
  return fmt::format("This installer has no setup command for {}.", system);
}

std::string setupStartReason(std::string_view error) {
  return fmt::format("Could not start the setup: {}", error);
}

}  // namespace recomp::port
