// One line of text cut into the runs that are shaped apart: where the font that draws it
// changes and where its direction changes (the Unicode bidirectional algorithm, with a
// left-to-right paragraph), in the order in which they are drawn from left to right.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace recomp::gfx {

struct TextRun {
  std::size_t begin = 0, end = 0;  // bytes of the line, in their logical order
  int font = 0;                    // as the chooser numbers fonts
  bool rightToLeft = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The font that draws code point `cp`, given the font of the code point before it (-1 for
// the first). Invalid UTF-8 bytes are asked for as U+FFFD.
using FontChooser = std::function<int(char32_t cp, int previous)>;

// Path separators ("/" and "\") are taken as left-to-right characters, so that a path keeps
// its folders in their order from left to right and each right-to-left name reads in its own
// order. An empty line has no runs.
std::vector<TextRun> textRuns(std::string_view line, const FontChooser& fontOf);

}  // namespace recomp::gfx
