// The transcript of a build: its text turned into lines, with the setup's step lines picked
// out. It does no I/O and takes no lock; the application record holds one under its mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace recomp::port {

struct Transcript {
  static constexpr std::size_t maxLines = 5000;

  // Never empty: the last element is the open line, the one being written; the others are
  // finished lines without their line end.
  std::deque<std::string> lines{std::string{}};
  // The newest step line's numbers and text; before the first one, the text the build sets.
  std::int64_t step = 0;
  std::int64_t steps = 0;
  std::string stepText;

  // Adds `s` (any bytes): tabs become four spaces, CR starts the open line afresh, LF
  // finishes it and applies a step line, invalid UTF-8 becomes U+FFFD, every line is bounded
  // (port/transcript_line.h), and only the newest maxLines lines are kept. True when `s`
  // finished a step line.
  bool add(std::string_view s);

  // One empty line and no step, with `text` until the first step line.
  void reset(std::string text);

  // The text after the first "Setup stopped:" of the newest line that holds one (the open
  // line included), with white space trimmed from both ends; "" when no line holds one.
  std::string stopText() const;
};

}  // namespace recomp::port
